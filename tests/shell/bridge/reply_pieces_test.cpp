/*
 * ReplyPieces holds a reply's bytes under a fresh id in pieces of a fixed size. It returns an
 * index describing them, hands each piece out once and drops the reply once every piece is taken
 * or it has idled too long.
 */
#include "shell/bridge/reply_pieces.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace lumoq::shell {
namespace {

using Clock = ReplyPieces::Clock;

// Pieces of `size` bytes, with ids "id1", "id2" and so on.
ReplyPieces pieces_of(std::size_t size) {
  auto count = std::make_shared<int>(0);
  return ReplyPieces(size,
                     [count] { return Result<std::string>("id" + std::to_string(++*count)); });
}

std::vector<std::uint8_t> counting(std::size_t size) {
  std::vector<std::uint8_t> bytes(size);
  // Byte i is i mod 251, so the first byte of piece i under a size of 4 is 4i.
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i % 251);
  return bytes;
}

TEST(ReplyPieces, ThePiecesAddUpToTheReplyAndEachGoesOutOnce) {
  ReplyPieces pieces = pieces_of(4);
  const Clock::time_point now = Clock::now();
  // Ten bytes in pieces of four make three pieces of 4, 4 and 2 bytes; the index gives the id, the
  // piece size and the total size.
  const auto index = pieces.hold(counting(10), now);
  ASSERT_TRUE(index);
  EXPECT_EQ(nlohmann::json::parse(*index),
            (nlohmann::json{{"id", "id1"}, {"piece", 4}, {"size", 10}}));

  std::vector<std::uint8_t> whole;
  for (const std::size_t i : {2u, 0u, 1u}) {  // in any order
    const auto piece = pieces.take("id1", i, now);
    ASSERT_TRUE(piece) << i;
    EXPECT_EQ(piece->size, i == 2 ? 2u : 4u);
    EXPECT_EQ(piece->data[0], static_cast<std::uint8_t>(i * 4));
    if (i == 2) {
      EXPECT_FALSE(pieces.take("id1", 2, now));  // taken
    }
  }
  EXPECT_EQ(pieces.held(), 0u);  // released with its last piece
  EXPECT_FALSE(pieces.take("id1", 0, now));
}

TEST(ReplyPieces, APieceOutlivesTheReleaseOfItsReply) {
  ReplyPieces pieces = pieces_of(8);
  const auto now = Clock::now();
  ASSERT_TRUE(pieces.hold(counting(8), now));
  const auto piece = pieces.take("id1", 0, now);
  ASSERT_TRUE(piece);
  EXPECT_EQ(pieces.held(), 0u);
  // The taken piece owns its bytes, so it stays readable after the reply is released.
  EXPECT_EQ(piece->data[7], 7);  // still readable: the piece owns the bytes
}

TEST(ReplyPieces, UnknownAndOutOfRangeAndIdle) {
  ReplyPieces pieces = pieces_of(4);
  const auto now = Clock::now();
  ASSERT_TRUE(pieces.hold(counting(8), now));
  ASSERT_TRUE(pieces.hold(counting(8), now + std::chrono::seconds(50)));
  EXPECT_FALSE(pieces.take("nope", 0, now));
  // Eight bytes in pieces of four give only pieces 0 and 1.
  EXPECT_FALSE(pieces.take("id1", 2, now));
  // With a 60-second limit at 61 seconds, id1 has idled 61 seconds and is dropped, while id2, held
  // at 50 seconds, has idled only 11 seconds and stays.
  pieces.release_idle(now + std::chrono::seconds(61), std::chrono::seconds(60));
  EXPECT_FALSE(pieces.take("id1", 0, now));  // left alone too long
  EXPECT_TRUE(pieces.take("id2", 0, now));
}

}  // namespace
}  // namespace lumoq::shell

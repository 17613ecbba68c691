// The limit on single incoming frames, over the raw bytes of a connection: the handshake answer,
// then frame headers with their payloads skipped, in chunks split anywhere.
#include "manager/frame_limit.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace lumoq::manager_detail {
namespace {

const std::string HEAD = "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nX: a\r\r\n\r\n";

// A server's frame header (unmasked unless a key is given) for `length` payload bytes.
std::string header(std::uint64_t length, bool masked = false) {
  std::string out(1, '\x81');
  const char mask = masked ? '\x80' : '\0';
  if (length < 126) {
    out.push_back(static_cast<char>(mask | static_cast<char>(length)));
  } else if (length <= 0xFFFF) {
    out.push_back(static_cast<char>(mask | 126));
    for (int shift = 8; shift >= 0; shift -= 8) out.push_back(static_cast<char>(length >> shift));
  } else {
    out.push_back(static_cast<char>(mask | 127));
    for (int shift = 56; shift >= 0; shift -= 8) out.push_back(static_cast<char>(length >> shift));
  }
  return masked ? out + "KEY!" : out;
}

std::string frame(std::uint64_t length, bool masked = false) {
  return header(length, masked) + std::string(length, 'x');
}

// What passes of `bytes` when they arrive in two chunks split at `split`.
std::optional<std::size_t> passed_in_two(const std::string& bytes, std::size_t split) {
  FrameLimit limit;
  if (const auto first = limit.scan(std::string_view(bytes).substr(0, split))) return *first;
  if (const auto second = limit.scan(std::string_view(bytes).substr(split))) {
    return split + *second;
  }
  return std::nullopt;
}

TEST(FrameLimit, FramesWithinTheLimitAllPassWhereverTheBytesSplit) {
  const std::string bytes =
      HEAD + frame(0) + frame(125) + frame(126) + frame(300, true) + frame(70000) + frame(3);
  for (std::size_t split = 0; split <= bytes.size(); ++split) {
    EXPECT_EQ(passed_in_two(bytes, split), std::nullopt) << "split at " << split;
  }
}

TEST(FrameLimit, BytesBeforeAFrameOverTheLimitPass) {
  const std::string before = HEAD + frame(10) + frame(200);
  for (const std::string& over :
       {header(FRAME_LIMIT + 1), header(FRAME_LIMIT + 1, true), header(~std::uint64_t{0})}) {
    const std::string bytes = before + over + "payload";
    for (std::size_t split = 0; split <= bytes.size(); ++split) {
      // A split inside the header lets its first part through with the chunk before.
      const bool inside = split > before.size() && split < before.size() + over.size();
      EXPECT_EQ(passed_in_two(bytes, split), inside ? split : before.size())
          << "split at " << split;
    }
  }
}

TEST(FrameLimit, AFrameOfExactlyTheLimitPassesAndLaterCallsGiveNothing) {
  FrameLimit limit;
  EXPECT_EQ(limit.scan(HEAD + frame(FRAME_LIMIT) + frame(1)), std::nullopt);
  EXPECT_FALSE(limit.exceeded());
  EXPECT_EQ(limit.scan(header(FRAME_LIMIT + 1)), std::optional<std::size_t>(0));
  EXPECT_TRUE(limit.exceeded());
  EXPECT_EQ(limit.scan(frame(1)), std::optional<std::size_t>(0));
}

}  // namespace
}  // namespace lumoq::manager_detail

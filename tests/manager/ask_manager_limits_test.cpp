// The size limit of an answer and the failures of the send: a peer that resets the connection
// and a peer that stops reading.
#include <gtest/gtest.h>

#include <string>

#include "manager/exchange_runner.hpp"
#include "peers/license_manager_double.hpp"

namespace lumoq::testing {
namespace {

using nlohmann::json;

constexpr std::size_t MIB = 1024 * 1024;
const json STATUS = json::object({{"op", "status"}});

// A text message of exactly `size` bytes holding one JSON string, in frames of 16 MiB.
std::vector<WsFrame> string_message(std::size_t size) {
  const std::string text = "\"" + std::string(size - 2, 'a') + "\"";
  std::vector<WsFrame> frames;
  for (std::size_t at = 0; at < text.size(); at += 16 * MIB) {
    const std::string part = text.substr(at, 16 * MIB);
    const bool last = at + 16 * MIB >= text.size();
    frames.push_back(at == 0 ? text_frame(part, last) : continuation_frame(part, last));
  }
  return frames;
}

TEST(AskManagerLimits, AnswerOfSixtyFourMebibytesIsTaken) {
  LicenseManagerDouble manager({.answer = string_message(64 * MIB)});
  const Outcome outcome = exchange(loopback(manager.port(), HANG_CEILING), STATUS, HANG_CEILING);
  ASSERT_TRUE(outcome.result) << outcome.result.error();
  EXPECT_EQ(outcome.result->get_ref<const std::string&>().size(), 64 * MIB - 2);
}

TEST(AskManagerLimits, AnswerOverSixtyFourMebibytesClosedTheConnection) {
  LicenseManagerDouble manager({.answer = string_message(64 * MIB + 1)});
  const Outcome outcome = exchange(loopback(manager.port(), HANG_CEILING), STATUS, HANG_CEILING);
  ASSERT_FALSE(outcome.result);
  EXPECT_EQ(outcome.result.error(), MANAGER_CLOSED);
  const auto connections = manager.finished(1);
  ASSERT_EQ(connections.size(), 1u);
  EXPECT_EQ(connections[0].after_request, "") << "a Close frame went back";
  EXPECT_TRUE(connections[0].closed_by_client);
}

// Frames are limited on their own: one frame of more than 16 MiB fails even though its
// message would fit (a frame of exactly 16 MiB is taken above), also when it comes right
// behind the handshake answer.
TEST(AskManagerLimits, FrameOverSixteenMebibytesClosedTheConnection) {
  const std::vector<WsFrame> over = {text_frame("\"" + std::string(16 * MIB - 1, 'a') + "\"")};
  for (const ManagerScript& script :
       {ManagerScript{.answer = over},
        ManagerScript{.before_request = over, .answer = {text_frame("1")}}}) {
    LicenseManagerDouble manager(script);
    const Outcome outcome = exchange(loopback(manager.port(), HANG_CEILING), STATUS, HANG_CEILING);
    EXPECT_EQ(outcome.result ? "an answer" : outcome.result.error(), MANAGER_CLOSED);
    const auto connections = manager.finished(1);
    ASSERT_EQ(connections.size(), 1u);
    EXPECT_EQ(connections[0].after_request, "") << "a Close frame went back";
    EXPECT_TRUE(connections[0].closed_by_client);
  }
}

json large_request(std::size_t size) {
  return json::object({{"op", "attest"}, {"path", std::string(size, 'p')}});
}

TEST(AskManagerLimits, SendIntoAResetConnectionGivesTheClientsIoError) {
  LicenseManagerDouble manager({.reset_after_opening = true});
  const Outcome outcome =
      exchange(loopback(manager.port(), HANG_CEILING), large_request(16 * MIB), HANG_CEILING);
  ASSERT_FALSE(outcome.result);
  EXPECT_EQ(outcome.result.error().rfind("IO error: ", 0), 0u) << outcome.result.error();
}

// The send is bounded by the answer time-out: a peer that never reads cannot hold it. The
// double only starts reading after a hang's time; without the bound the exchange would wait
// for that.
TEST(AskManagerLimits, PeerThatStopsReadingIsNoAnswerInTime) {
  LicenseManagerDouble manager({.read_request = false, .answer_delay = HANG_CEILING});
  const Outcome outcome =
      exchange(loopback(manager.port(), HANG_CEILING), large_request(48 * MIB), milliseconds(300));
  EXPECT_EQ(outcome.result ? "answer" : outcome.result.error(), MANAGER_NO_ANSWER_IN_TIME);
  EXPECT_LT(outcome.elapsed, HANG_CEILING / 2);
}

}  // namespace
}  // namespace lumoq::testing

// One exchange with LUMOQ License Manager against the double: every way it can fail, what the
// first message decides, the two deadlines, and that nothing is sent after the request.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "json/json_text.hpp"
#include "manager/exchange_runner.hpp"
#include "peers/license_manager_double.hpp"

namespace lumoq::testing {
namespace {

using nlohmann::json;

const json STATUS = json::object({{"op", "status"}});

// Deadlines that only a hang reaches, for the exchanges that must end before them; an
// exchange that ends "at once" ends well before half of one, however busy the machine.
constexpr milliseconds LONG = HANG_CEILING;
constexpr milliseconds AT_ONCE = HANG_CEILING / 2;

// "ok <compact JSON>" or "error <text>", so one comparison shows both sides.
std::string shown(const Result<json>& result) {
  return result ? "ok " + write_json(*result) : "error " + result.error();
}

// The client never answers or closes anything in words: after the request the double saw
// nothing at all, and then the end of the TCP connection.
void expect_silent_drop(const ManagerConnection& connection) {
  EXPECT_TRUE(connection.request_complete);
  EXPECT_EQ(connection.after_request, "") << "bytes came back after the request";
  EXPECT_TRUE(connection.closed_by_client);
}

TEST(AskManager, NothingListeningIsNotRunningAtOnce) {
  const Outcome outcome = exchange(loopback(closed_port(), LONG), STATUS, LONG);
  EXPECT_EQ(shown(outcome.result), "error " + std::string(MANAGER_NOT_RUNNING));
  EXPECT_LT(outcome.elapsed, AT_ONCE);
}

TEST(AskManager, SilentListenerIsNotAnsweringAtTheConnectDeadline) {
  LicenseManagerDouble manager({.opening = Opening::silent});
  const Outcome outcome = exchange(loopback(manager.port(), milliseconds(300)), STATUS, LONG);
  EXPECT_EQ(shown(outcome.result), "error " + std::string(MANAGER_NOT_ANSWERING));
  EXPECT_GE(outcome.elapsed, milliseconds(280));
  EXPECT_LT(outcome.elapsed, AT_ONCE);
  const auto connections = manager.finished(1);
  ASSERT_EQ(connections.size(), 1u);
  EXPECT_TRUE(connections[0].closed_by_client);
}

TEST(AskManager, PlainHttpAnswerIsNotRunning) {
  for (const Opening opening : {Opening::http_200, Opening::http_404}) {
    LicenseManagerDouble manager({.opening = opening});
    const Outcome outcome = exchange(loopback(manager.port(), LONG), STATUS, LONG);
    EXPECT_EQ(shown(outcome.result), "error " + std::string(MANAGER_NOT_RUNNING));
    EXPECT_LT(outcome.elapsed, AT_ONCE);
    const auto connections = manager.finished(1);
    ASSERT_EQ(connections.size(), 1u);
    EXPECT_TRUE(connections[0].closed_by_client);
    EXPECT_TRUE(connections[0].request_frames.empty());
  }
}

TEST(AskManager, OpeningRequestCarriesOnlyTheHandshakeHeaders) {
  LicenseManagerDouble manager({.answer = {text_frame("{}")}});
  const json request = json::parse(R"({"op":"attest","b":[1,{"z":null,"a":"é"}],"a":"x y"})");
  const Outcome outcome = exchange(loopback(manager.port(), LONG), request, LONG);
  EXPECT_EQ(shown(outcome.result), "ok {}");
  const auto connections = manager.finished(1);
  ASSERT_EQ(connections.size(), 1u);
  const ManagerConnection& seen = connections[0];
  EXPECT_EQ(seen.request_line, "GET / HTTP/1.1");
  std::vector<std::string> names;
  for (const auto& header : seen.headers) names.push_back(header.first);
  EXPECT_EQ(names, (std::vector<std::string>{"Host", "Connection", "Upgrade",
                                             "Sec-WebSocket-Version", "Sec-WebSocket-Key"}));
  EXPECT_EQ(seen.header("Host"), "127.0.0.1:" + std::to_string(manager.port()));
  EXPECT_EQ(seen.header("Connection"), "Upgrade");
  EXPECT_EQ(seen.header("Upgrade"), "websocket");
  EXPECT_EQ(seen.header("Sec-WebSocket-Version"), "13");
  EXPECT_EQ(seen.header("Sec-WebSocket-Key").size(), 24u);  // Base64 of 16 bytes
  EXPECT_FALSE(seen.has_header("User-Agent"));
  EXPECT_FALSE(seen.has_header("Origin"));
  // One masked text message holding the compact, key-ordered request.
  ASSERT_FALSE(seen.request_frames.empty());
  for (const WsFrame& frame : seen.request_frames) EXPECT_TRUE(frame.masked);
  EXPECT_EQ(seen.request_frames[0].opcode, Opcode::text);
  EXPECT_EQ(seen.request_text, R"({"a":"x y","b":[1,{"a":"é","z":null}],"op":"attest"})");
  expect_silent_drop(seen);
  EXPECT_EQ(manager.accepted(), 1u);
}

TEST(AskManager, ALongRequestGoesOutAsOneFrame) {
  LicenseManagerDouble manager({.answer = {text_frame("{}")}});
  // A four-minute track's fingerprint text is about 10 KB.
  const json request = json::object({{"fingerprint", std::string(10240, 'A')}, {"op", "attest"}});
  const Outcome outcome = exchange(loopback(manager.port(), LONG), request, LONG);
  EXPECT_EQ(shown(outcome.result), "ok {}");
  const auto connections = manager.finished(1);
  ASSERT_EQ(connections.size(), 1u);
  ASSERT_EQ(connections[0].request_frames.size(), 1u);
  EXPECT_TRUE(connections[0].request_frames[0].fin);
  EXPECT_EQ(connections[0].request_text, write_json(request));
  expect_silent_drop(connections[0]);
}

struct FirstMessageCase {
  const char* name;
  std::vector<WsFrame> answer;
  std::string expected;  // as shown()
};

// Shown by its name in test listings rather than as raw bytes.
void PrintTo(const FirstMessageCase& c, std::ostream* out) { *out << c.name; }

class FirstMessage : public ::testing::TestWithParam<FirstMessageCase> {};

TEST_P(FirstMessage, DecidesTheOutcome) {
  LicenseManagerDouble manager({.answer = GetParam().answer});
  const Outcome outcome = exchange(loopback(manager.port(), LONG), STATUS, LONG);
  EXPECT_EQ(shown(outcome.result), GetParam().expected);
  EXPECT_LT(outcome.elapsed, AT_ONCE) << "the exchange waited for more";
  const auto connections = manager.finished(1);
  ASSERT_EQ(connections.size(), 1u);
  EXPECT_EQ(connections[0].request_text, R"({"op":"status"})");
  expect_silent_drop(connections[0]);
}

const std::string CLOSED = "error " + std::string(MANAGER_CLOSED);

INSTANTIATE_TEST_SUITE_P(
    AskManager, FirstMessage,
    ::testing::Values(
        FirstMessageCase{
            "ObjectWithBlanks", {text_frame(" {\"b\":1,\"a\":[]} \n")}, R"(ok {"a":[],"b":1})"},
        FirstMessageCase{"Array", {text_frame("[1,\"x\"]")}, R"(ok [1,"x"])"},
        FirstMessageCase{"String", {text_frame("\"hi\"")}, R"(ok "hi")"},
        FirstMessageCase{"Number", {text_frame("42")}, "ok 42"},
        FirstMessageCase{"Null", {text_frame("null")}, "ok null"},
        FirstMessageCase{
            "TwoObjects", {text_frame("{} {}")}, "error trailing characters at line 1 column 4"},
        FirstMessageCase{
            "Empty", {text_frame("")}, "error EOF while parsing a value at line 1 column 0"},
        FirstMessageCase{
            "NotJson", {text_frame("hello")}, "error expected value at line 1 column 1"},
        FirstMessageCase{"SplitIntoFrames",
                         {text_frame("{\"handle\":", false), continuation_frame("\"ann", false),
                          continuation_frame("\"}")},
                         R"(ok {"handle":"ann"})"},
        FirstMessageCase{"OnlyTheFirstCounts", {text_frame("1"), text_frame("2")}, "ok 1"},
        FirstMessageCase{"Binary", {binary_frame("{}")}, CLOSED},
        FirstMessageCase{"PingFirst", {ping_frame(), text_frame("{}")}, CLOSED},
        FirstMessageCase{"PongFirst", {pong_frame(), text_frame("{}")}, CLOSED},
        FirstMessageCase{"CloseFirst", {close_frame()}, CLOSED},
        FirstMessageCase{"PingInsideASplitText",
                         {text_frame("{", false), ping_frame(), continuation_frame("}")},
                         CLOSED},
        FirstMessageCase{"TextNotUtf8", {text_frame("\"\xff\"")}, CLOSED},
        FirstMessageCase{"ContinuationWithoutStart", {continuation_frame("{}")}, CLOSED}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AskManager, PeerDroppingTheConnectionAfterTheRequestClosedIt) {
  LicenseManagerDouble manager({.drop_after_request = true});
  const Outcome outcome = exchange(loopback(manager.port(), LONG), STATUS, LONG);
  EXPECT_EQ(shown(outcome.result), CLOSED);
  EXPECT_LT(outcome.elapsed, AT_ONCE);
}

TEST(AskManager, MessageSentBeforeTheRequestIsTheAnswer) {
  LicenseManagerDouble manager(
      {.before_request = {text_frame(R"({"early":true})")}, .answer = {text_frame("{}")}});
  const Outcome outcome = exchange(loopback(manager.port(), LONG), STATUS, LONG);
  EXPECT_EQ(shown(outcome.result), R"(ok {"early":true})");
  const auto connections = manager.finished(1);
  ASSERT_EQ(connections.size(), 1u);
  EXPECT_EQ(connections[0].request_text, R"({"op":"status"})");  // it still went out
  EXPECT_TRUE(connections[0].closed_by_client);
}

TEST(AskManager, LateAnswerIsNoAnswerInTime) {
  // The answer would come only after a hang's time; the double stops waiting when the client
  // goes.
  LicenseManagerDouble manager({.answer_delay = LONG, .answer = {text_frame("{}")}});
  const Outcome outcome = exchange(loopback(manager.port(), LONG), STATUS, milliseconds(250));
  EXPECT_EQ(shown(outcome.result), "error " + std::string(MANAGER_NO_ANSWER_IN_TIME));
  EXPECT_GE(outcome.elapsed, milliseconds(240));
  EXPECT_LT(outcome.elapsed, AT_ONCE);
  const auto connections = manager.finished(1);
  ASSERT_EQ(connections.size(), 1u);
  EXPECT_EQ(connections[0].after_request, "");
  EXPECT_TRUE(connections[0].closed_by_client);
}

// A slow handshake does not eat into the answer time-out: the deadline is set after the send.
// The answer comes 1.4 s before the deadline, a margin that a busy machine does not eat up.
TEST(AskManager, AnswerTimeoutCountsFromTheEndOfTheSend) {
  const milliseconds handshake(2000), answer_timeout(1500);
  LicenseManagerDouble silent({.opening_delay = handshake});  // answers nothing
  const Outcome timed_out = exchange(loopback(silent.port(), LONG), STATUS, answer_timeout);
  EXPECT_EQ(shown(timed_out.result), "error " + std::string(MANAGER_NO_ANSWER_IN_TIME));
  EXPECT_GE(timed_out.elapsed, handshake + answer_timeout - milliseconds(20));
  EXPECT_LT(timed_out.elapsed, AT_ONCE);

  LicenseManagerDouble slow({.opening_delay = handshake,
                             .answer_delay = milliseconds(100),
                             .answer = {text_frame("{}")}});
  const Outcome answered = exchange(loopback(slow.port(), LONG), STATUS, answer_timeout);
  EXPECT_EQ(shown(answered.result), "ok {}");
  EXPECT_GE(answered.elapsed, handshake);  // longer than the answer time-out itself
}

// Both exchanges run on one thread: the slow one does not hold up the fast one, which ends
// while the slow one still waits for its answer.
TEST(AskManager, ExchangesRunSideBySide) {
  LicenseManagerDouble slow({.answer_delay = milliseconds(2500), .answer = {text_frame("1")}});
  LicenseManagerDouble fast({.answer = {text_frame("2")}});
  boost::asio::io_context io;
  std::optional<Result<json>> slow_result;
  std::optional<Result<json>> fast_result;
  const Clock::time_point start = Clock::now();
  bool slow_waited_for_the_fast = false;
  boost::asio::co_spawn(io,
                        keep(slow_result, ask_manager(loopback(slow.port(), LONG), STATUS, LONG)),
                        boost::asio::detached);
  boost::asio::co_spawn(
      io,
      [&]() -> boost::asio::awaitable<void> {
        boost::asio::awaitable<Result<json>> exchange =
            ask_manager(loopback(fast.port(), LONG), STATUS, LONG);
        fast_result.emplace(co_await std::move(exchange));
        slow_waited_for_the_fast = !slow_result.has_value();
      },
      boost::asio::detached);
  io.run();
  const Clock::time_point end = Clock::now();
  ASSERT_TRUE(slow_result && fast_result);
  EXPECT_EQ(shown(*slow_result), "ok 1");
  EXPECT_EQ(shown(*fast_result), "ok 2");
  EXPECT_TRUE(slow_waited_for_the_fast) << "the fast exchange ended after the slow one";
  EXPECT_GE(end - start, milliseconds(2450));
  EXPECT_EQ(slow.accepted(), 1u);
  EXPECT_EQ(fast.accepted(), 1u);
}

}  // namespace
}  // namespace lumoq::testing

// "manager" and "register" as the page calls them, against the License Manager double.
#include "commands/manager_commands.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "manager/exchange_runner.hpp"
#include "peers/license_manager_double.hpp"

namespace lumoq::testing {
namespace {

using nlohmann::json;

// Points the context at the given port and sets the connect, status and attest timeouts all to
// HANG_CEILING, so every wait in these tests is bounded by one value; the other fields keep their
// defaults.
std::shared_ptr<const CommandContext> context_for(std::uint16_t port) {
  auto context = std::make_shared<CommandContext>();
  context->manager_port = port;
  context->manager_connect_timeout = HANG_CEILING;
  context->status_timeout = HANG_CEILING;
  context->attest_timeout = HANG_CEILING;
  return context;
}

// The one reply of a call, as "json <text>" or "error <text>".
using Command = boost::asio::awaitable<void> (*)(Call, std::shared_ptr<const CommandContext>);

// Runs the command to its end on an io_context of this thread. The ReplyChannel callback
// overwrites `reply` on each send, so the last reply counts, and its variant is then rendered as
// text. The call is named by comparing the function pointer: any command other than
// manager_command is called "register".
std::string call_command(Command command, Arguments arguments, std::uint16_t port) {
  std::optional<Reply> reply;
  Call call{command == manager_command ? "manager" : "register", std::move(arguments),
            ReplyChannel([&reply](Reply sent) { reply = std::move(sent); })};
  boost::asio::io_context io;
  boost::asio::co_spawn(io, command(std::move(call), context_for(port)), boost::asio::detached);
  // run() returns only once the spawned coroutine and all work it queued have finished, so `reply`
  // is settled by the next line.
  io.run();
  if (!reply) return "no reply";
  if (const auto* result = std::get_if<JsonReply>(&*reply)) return "json " + result->text;
  if (const auto* error = std::get_if<ErrorReply>(&*reply)) return "error " + error->text;
  return "raw reply";
}

// A complete register argument object whose reservation holds a null policy; the tests copy it and
// then erase or overwrite single keys.
json claim() {
  return json::parse(R"({"path":"/a/b.wav","title":"Song","kind":"track",
                         "fingerprint":"AQID","reservation":{"train_ai":"n","policy":null}})");
}

// Nothing listens on closed_port(), so the connection is refused; manager still answers with a
// JSON reply, not an error reply, carrying the error text and running false.
TEST(ManagerCommand, NothingListeningRepliesTheFailureWithRunningFalse) {
  EXPECT_EQ(
      call_command(manager_command, json::object(), closed_port()),
      R"j(json {"error":"LUMOQ License Manager is not running: open it (it holds this machine's key)","running":false})j");
}

// The double answers every connection with the same frame. The extra "plan" key is dropped and the
// absent "account" comes out null; an array and raw bytes, neither of them an object, give the
// same reply.
TEST(ManagerCommand, AnswerFieldsAreCopiedWhateverTheArguments) {
  LicenseManagerDouble manager(
      {.answer = {text_frame(R"({"handle":"ann","enrolled":true,"plan":"pro"})")}});
  for (Arguments arguments : {Arguments(json::array({1})), Arguments(Bytes{1, 2})}) {
    EXPECT_EQ(call_command(manager_command, std::move(arguments), manager.port()),
              R"(json {"account":null,"enrolled":true,"handle":"ann","running":true})");
  }
  // finished(2) waits for two ended connections; whatever the arguments were, each request must be
  // the bare status op.
  const auto connections = manager.finished(2);
  ASSERT_EQ(connections.size(), 2u);
  for (const auto& connection : connections)
    EXPECT_EQ(connection.request_text, R"({"op":"status"})");
}

// The reply is the attestation object alone with its keys in byte order; "type" is not copied into
// it.
TEST(RegisterCommand, SendsTheClaimAndRepliesTheAttestation) {
  LicenseManagerDouble manager(
      {.answer = {
           text_frame(R"({"type":"attested","attestation":{"verify":"https://v/x","id":"x"}})")}});
  EXPECT_EQ(call_command(register_command, claim(), manager.port()),
            R"(json {"id":"x","verify":"https://v/x"})");
  const auto connections = manager.finished(1);
  ASSERT_EQ(connections.size(), 1u);
  // The request carries the claim's keys as given plus "from" and "op":"attest", all sorted by
  // key.
  EXPECT_EQ(connections[0].request_text,
            R"({"fingerprint":"AQID","from":"LUMOQ Fingerprint","kind":"track","op":"attest",)"
            R"("path":"/a/b.wav","reservation":{"policy":null,"train_ai":"n"},"title":"Song"})");
}

// A missing key and an explicit null both send fingerprint as null. The double answers exactly
// "unknown service", which register replaces with the too-old message.
TEST(RegisterCommand, AbsentOrNullFingerprintGoesOutAsNull) {
  LicenseManagerDouble manager({.answer = {text_frame(R"({"error":"unknown service"})")}});
  json without = claim();
  without.erase("fingerprint");
  json with_null = claim();
  with_null["fingerprint"] = nullptr;
  for (const json& arguments : {without, with_null}) {
    EXPECT_EQ(call_command(register_command, arguments, manager.port()),
              "error this LUMOQ License Manager is too old to register recordings: install the "
              "new one");
  }
  // The request is parsed back into JSON, so the check is on the value and not on key order.
  for (const auto& connection : manager.finished(2)) {
    EXPECT_EQ(json::parse(connection.request_text)["fingerprint"], json(nullptr));
  }
}

// The refused connection's error text reaches the caller as an error reply, the
// MANAGER_NOT_RUNNING text unchanged.
TEST(RegisterCommand, ExchangeFailurePassesThroughUnchanged) {
  EXPECT_EQ(call_command(register_command, claim(), closed_port()),
            "error " + std::string(MANAGER_NOT_RUNNING));
}

// Each case breaks one key of the claim; the reply names that key and the reason, and no case may
// reach the double.
TEST(RegisterCommand, ArgumentErrorOpensNoConnection) {
  const struct {
    const char* drop;  // the argument left out, or "" to mistype "path"
    const char* error;
  } cases[] = {
      {"reservation",
       "error invalid args `reservation` for command `register`: command register missing "
       "required key reservation"},
      {"kind",
       "error invalid args `kind` for command `register`: command register missing required key "
       "kind"},
      {"",
       "error invalid args `path` for command `register`: invalid type: integer `5`, "
       "expected a string"},
  };
  LicenseManagerDouble manager({.answer = {text_frame("{}")}});
  for (const auto& c : cases) {
    json arguments = claim();
    // A non-empty drop names the key to erase; the empty one sets path to a number instead.
    if (*c.drop) {
      arguments.erase(c.drop);
    } else {
      arguments["path"] = 5;
    }
    EXPECT_EQ(call_command(register_command, arguments, manager.port()), c.error);
  }
  // accepted() counts TCP accepts, so zero shows that argument errors are caught before any
  // connection is made.
  EXPECT_EQ(manager.accepted(), 0u);
}

// A null reservation passes argument checking and goes out as null, unlike a missing one. An
// "attested" answer with no attestation replies JSON null.
TEST(RegisterCommand, NullReservationIsAValue) {
  LicenseManagerDouble manager({.answer = {text_frame(R"({"type":"attested"})")}});
  json arguments = claim();
  arguments["reservation"] = nullptr;
  EXPECT_EQ(call_command(register_command, arguments, manager.port()), "json null");
  const auto connections = manager.finished(1);
  ASSERT_EQ(connections.size(), 1u);
  EXPECT_EQ(json::parse(connections[0].request_text)["reservation"], json(nullptr));
}

}  // namespace
}  // namespace lumoq::testing

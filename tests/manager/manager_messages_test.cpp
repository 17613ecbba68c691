// The requests of "manager" and "register" as written on the wire, and how answers become
// their replies.
#include "manager/manager_messages.hpp"

#include <gtest/gtest.h>

#include <string>

#include "commands/command_context.hpp"
#include "json/json_text.hpp"
#include "manager/manager_link.hpp"

namespace lumoq {
namespace {

using nlohmann::json;

// Ties the timeout constants to the CommandContext defaults, and checks that both the context's
// and ManagerEndpoint's default host and port rebuild MANAGER_URL, so a change to one of them must
// be made in every place.
TEST(ManagerMessages, ConstantsAndTheContextDefaultsAgree) {
  EXPECT_EQ(STATUS_TIMEOUT, std::chrono::seconds(3));
  EXPECT_EQ(ATTEST_TIMEOUT, std::chrono::seconds(330));
  EXPECT_EQ(CONNECT_TIMEOUT, std::chrono::seconds(3));
  const CommandContext context;
  EXPECT_EQ(context.status_timeout, STATUS_TIMEOUT);
  EXPECT_EQ(context.attest_timeout, ATTEST_TIMEOUT);
  EXPECT_EQ(context.manager_connect_timeout, CONNECT_TIMEOUT);
  EXPECT_EQ("ws://" + context.manager_host + ":" + std::to_string(context.manager_port),
            MANAGER_URL);
  const ManagerEndpoint endpoint;
  EXPECT_EQ("ws://" + endpoint.host + ":" + std::to_string(endpoint.port), MANAGER_URL);
}

TEST(ManagerMessages, StatusRequest) {
  EXPECT_EQ(write_json(status_request()), R"({"op":"status"})");
}

// write_json emits keys in byte order, the nested reservation included, so "fingerprint" comes
// first and "title" last; the empty title stays in as an empty string.
TEST(ManagerMessages, AttestRequestKeysInByteOrder) {
  const json request =
      attest_request(AttestClaim{"/music/take 1.wav", "", "stem",
                                 "AQAAAA==", json::parse(R"({"train_ai":"n","policy":null})")});
  EXPECT_EQ(
      write_json(request),
      R"({"fingerprint":"AQAAAA==","from":"LUMOQ Fingerprint","kind":"stem","op":"attest",)"
      R"("path":"/music/take 1.wav","reservation":{"policy":null,"train_ai":"n"},"title":""})");
}

// A fingerprint of nullopt becomes JSON null, while an empty string stays an empty string, so the
// two cases remain distinct on the wire.
TEST(ManagerMessages, AttestRequestFingerprintNoneIsNullAndEmptyStaysEmpty) {
  EXPECT_EQ(attest_request(AttestClaim{"p", "t", "track", std::nullopt, nullptr})["fingerprint"],
            json(nullptr));
  EXPECT_EQ(attest_request(AttestClaim{"p", "t", "track", "", nullptr})["fingerprint"], json(""));
}

// For a failed exchange the error text is copied and running is false; "error" sorts ahead of
// "running".
TEST(ManagerMessages, StatusOfAFailureNamesTheErrorFirst) {
  EXPECT_EQ(
      write_json(manager_status(fail(std::string(MANAGER_NOT_RUNNING)))),
      R"j({"error":"LUMOQ License Manager is not running: open it (it holds this machine's key)",)j"
      R"("running":false})");
}

// Only account, enrolled and handle are copied, of any JSON type, next to running true. Extra keys
// are dropped, missing ones become null, and an answer that is not an object gives null for all
// three.
TEST(ManagerMessages, StatusCopiesTheThreeFieldsOfAnyAnswer) {
  const struct {
    const char* answer;
    const char* status;
  } cases[] = {
      {R"({"handle":"ann","enrolled":true,"extra":1})",
       R"({"account":null,"enrolled":true,"handle":"ann","running":true})"},
      {R"({"account":{"id":7},"enrolled":"yes","handle":5})",
       R"({"account":{"id":7},"enrolled":"yes","handle":5,"running":true})"},
      {R"({"enrolled":1})", R"({"account":null,"enrolled":1,"handle":null,"running":true})"},
      {"[1]", R"({"account":null,"enrolled":null,"handle":null,"running":true})"},
      {R"("x")", R"({"account":null,"enrolled":null,"handle":null,"running":true})"},
      {"3", R"({"account":null,"enrolled":null,"handle":null,"running":true})"},
      {"null", R"({"account":null,"enrolled":null,"handle":null,"running":true})"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(write_json(manager_status(json::parse(c.answer))), c.status) << c.answer;
  }
}

// An answer succeeds only when type is exactly "attested" (case matters); it then replies the
// attestation or null and ignores any error key. Otherwise a string error is replied as it stands,
// except exactly "unknown service", which becomes the too-old message; a non-string or absent
// error gives "not registered".
TEST(ManagerMessages, RegistrationOutcomeRules) {
  const struct {
    const char* answer;
    const char* reply;  // "ok <JSON>" or "error <text>"
  } cases[] = {
      {R"({"type":"attested","attestation":{"id":"a1","verify":"https://v/a1"}})",
       R"(ok {"id":"a1","verify":"https://v/a1"})"},
      {R"({"type":"attested"})", "ok null"},
      {R"({"type":"attested","error":"no","attestation":{"id":"b"}})", R"(ok {"id":"b"})"},
      {R"({"type":"Attested","attestation":{}})", "error not registered"},
      {R"({"error":"unknown service"})",
       "error this LUMOQ License Manager is too old to register recordings: install the new one"},
      {R"({"error":"Unknown service"})", "error Unknown service"},
      {R"({"error":"unknown service "})", "error unknown service "},
      {R"({"type":"refused","error":"the user said no"})", "error the user said no"},
      {R"({"error":""})", "error "},
      {R"({"error":5})", "error not registered"},
      {"{}", "error not registered"},
      {"[]", "error not registered"},
      {"null", "error not registered"},
  };
  for (const auto& c : cases) {
    const Result<json> reply = registration_outcome(json::parse(c.answer));
    // A Result converts to true on success; each outcome is rendered as one string, so a failing
    // case prints the whole outcome next to its answer.
    EXPECT_EQ(reply ? "ok " + write_json(*reply) : "error " + reply.error(), c.reply) << c.answer;
  }
}

}  // namespace
}  // namespace lumoq

// lookup against a local HTTPS registry double: the requests it makes and the result it builds.
#include "registry/lookup.hpp"

#include "registry/registry_fixture.hpp"

namespace lumoq {
namespace {

using json = nlohmann::json;

// Sixty-three lowercase 'a' plus '1': valid hex, used as the audio hash.
const std::string AUDIO = std::string(63, 'a') + "1";
// Uppercase hex digits are accepted too, as the test for skipped hashes shows with 64 'F'.
const std::string FILE = std::string(63, 'B') + "2";

std::vector<std::string> ids(const json& list) {
  std::vector<std::string> out;
  for (const json& entry : list) out.push_back(entry.value("id", std::string("<none>")));
  return out;
}

class Lookup : public testing::RegistryFixture {};

// The ids seen are r1, r0 (AUDIO), r2, r1 (FILE) and r1, r0 again. Repeats are dropped and the
// rest sorted by time, giving r2 (1), r1 (3), then r0 with no time. Of the match answer's r1 and
// r3, r1 is already exact, leaving only r3 under "recording".
TEST_F(Lookup, AsksEachHashThenTheFingerprintAndMergesTheAnswers) {
  answer_json("GET /verify/" + AUDIO,
              {{"attestations", {attestation("r1", 3), attestation("r0", std::nullopt)}}});
  answer_json("GET /verify/" + FILE,
              {{"attestations", {attestation("r2", 1), attestation("r1", 3)}}});
  answer_json("POST /match", {{"iscc_audio", "ISCC:EIAQ"},
                              {"matches", {attestation("r1", 3), attestation("r3", 2)}}});
  const Result<json> result =
      run_lookup({AUDIO, FILE, "short", std::string(64, 'g'), AUDIO}, "AAAA/+==");
  ASSERT_TRUE(result.ok()) << result.error();

  EXPECT_EQ(requests_seen(),
            (std::vector<std::string>{"GET /verify/" + AUDIO, "GET /verify/" + FILE,
                                      "GET /verify/" + AUDIO, "POST /match"}));
  EXPECT_EQ(ids((*result)["exact"]), (std::vector<std::string>{"r2", "r1", "r0"}));
  EXPECT_EQ(ids((*result)["recording"]), (std::vector<std::string>{"r3"}));
  EXPECT_EQ((*result)["iscc"], "ISCC:EIAQ");
  // Every exact entry was signed with the fixture's key, which the settings trust, so each one
  // holds.
  for (const json& entry : (*result)["exact"]) EXPECT_EQ(entry["holds"], true);
  EXPECT_EQ((*result)["exact"][0]["s"]["title"], "r2");
  const std::string text = write_json(*result);
  // The written object lists its keys as exact, iscc, recording.
  EXPECT_LT(text.find("\"exact\""), text.find("\"iscc\""));
  EXPECT_LT(text.find("\"iscc\""), text.find("\"recording\""));
}

TEST_F(Lookup, SendsExactlyTheRequestsOfTheRegistryInterface) {
  answer_json("POST /match", {{"matches", json::array()}});
  // The fingerprint is sent as given even though it is not valid base64.
  ASSERT_TRUE(run_lookup({AUDIO}, "not base64!").ok());
  const std::vector<testing::RecordedRequest> requests = registry_.requests();
  ASSERT_EQ(requests.size(), 2u);
  for (const testing::RecordedRequest& request : requests) {
    // Both requests carry only Accept and Host among these headers, and Host includes the port.
    EXPECT_FALSE(request.header("User-Agent").has_value());
    EXPECT_FALSE(request.header("Expect").has_value());
    EXPECT_EQ(request.header("Accept"), "*/*");
    EXPECT_EQ(request.header("Host"), "127.0.0.1:" + std::to_string(registry_.port()));
  }
  EXPECT_TRUE(requests[0].body.empty());
  EXPECT_FALSE(requests[0].header("Content-Type").has_value());
  EXPECT_EQ(requests[1].method, "POST");
  EXPECT_EQ(requests[1].header("Content-Type"), "application/json");
  // The POST body is compact JSON holding only the fingerprint.
  EXPECT_EQ(requests[1].body, R"({"fingerprint":"not base64!"})");
}

TEST_F(Lookup, SkipsHashesThatAreNot64HexDigits) {
  const std::string upper = std::string(64, 'F');
  // In turn: 63 long, 65 long, a non-hex 'g', a trailing space and a leading space, all skipped.
  // Only the 64 uppercase F is asked, and the default 404 answer gives it no entries.
  const Result<json> result =
      run_lookup({std::string(63, 'a'), std::string(65, 'a'), std::string(63, 'a') + "g",
                  std::string(63, 'a') + " ", " " + std::string(63, 'a'), upper},
                 "");
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_EQ(requests_seen(), (std::vector<std::string>{"GET /verify/" + upper}));
  EXPECT_EQ(write_json(*result), R"({"exact":[],"iscc":null,"recording":[]})");
}

TEST_F(Lookup, ReadsTheBodyWhateverTheStatus) {
  // A 500 status does not stop the body from being read for its attestations.
  answer_json("GET /verify/" + AUDIO, {{"attestations", {attestation("r1", 1)}}}, 500);
  // The 404 body's "error" text is ignored here, unlike the same field in a /match answer.
  answer_json("GET /verify/" + FILE, {{"error", "not found"}, {"attestations", json::array()}},
              404);
  const Result<json> result = run_lookup({AUDIO, FILE}, std::nullopt);
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_EQ(ids((*result)["exact"]), (std::vector<std::string>{"r1"}));
}

TEST_F(Lookup, AnswersOfAnotherShapeGiveNoEntries) {
  // A bare array has no "attestations", so it adds nothing.
  answer_json("GET /verify/" + AUDIO, json::array({attestation("r1", 1)}));
  // An entry with only an id is still kept, but it carries no signature, so "holds" comes out
  // false.
  answer_json("GET /verify/" + FILE, {{"attestations", json::array({json{{"id", "x"}}})}});
  // A string answer to /match yields no iscc and no recording entries.
  answer_json("POST /match", json("just a string"));
  const Result<json> result = run_lookup({AUDIO, FILE}, "FP");
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_EQ(ids((*result)["exact"]), (std::vector<std::string>{"x"}));
  EXPECT_EQ((*result)["exact"][0]["holds"], false);
  EXPECT_TRUE((*result)["iscc"].is_null());
  EXPECT_TRUE((*result)["recording"].empty());
}

// The missing id, the number 7 and "" all count as the same empty id, so only the first of them,
// titled "a", remains.
TEST_F(Lookup, DropsRepeatsByIdWithMissingAndNonStringIdsCountingAsEmpty) {
  json no_id = attestation("a", 1);
  no_id.erase("id");
  json number_id = attestation("b", 0);
  number_id["id"] = 7;
  json empty_id = attestation("c", 0);
  empty_id["id"] = "";
  answer_json("GET /verify/" + AUDIO, {{"attestations", {no_id, number_id, empty_id}}});
  const Result<json> result = run_lookup({AUDIO}, std::nullopt);
  ASSERT_TRUE(result.ok()) << result.error();
  ASSERT_EQ((*result)["exact"].size(), 1u);
  EXPECT_EQ((*result)["exact"][0]["s"]["title"], "a");
}

TEST_F(Lookup, TheMatchAnswersErrorTextEndsTheCall) {
  answer_json("GET /verify/" + AUDIO, {{"attestations", {attestation("r1", 1)}}});
  // A string "error" in the /match answer fails the whole lookup with that exact text, even though
  // exact entries were found.
  answer_json("POST /match", {{"error", "fingerprint too short"}, {"iscc_audio", "ISCC:X"}});
  const Result<json> failed = run_lookup({AUDIO}, "FP");
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error(), "fingerprint too short");

  // The route set earlier is overwritten, and an empty error string still fails the call, with
  // empty text.
  answer_json("POST /match", {{"error", ""}});
  const Result<json> empty = run_lookup({AUDIO}, "FP");
  ASSERT_FALSE(empty.ok());
  EXPECT_EQ(empty.error(), "");

  // An error that is not a string is ignored, and iscc_audio is passed through whatever its type.
  answer_json("POST /match", {{"error", 5}, {"iscc_audio", 12}});
  const Result<json> ignored = run_lookup({AUDIO}, "FP");
  ASSERT_TRUE(ignored.ok()) << ignored.error();
  EXPECT_EQ((*ignored)["iscc"], 12);
}

TEST_F(Lookup, AMatchAnswerWithoutIsccGivesNull) {
  answer_json("POST /match", {{"matches", {attestation("r1", 1)}}});
  const Result<json> result = run_lookup({}, "FP");
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_TRUE((*result)["iscc"].is_null());
  EXPECT_EQ(ids((*result)["recording"]), (std::vector<std::string>{"r1"}));
}

TEST_F(Lookup, AnEmptyFingerprintSendsNoMatchRequest) {
  const Result<json> result = run_lookup({}, "");
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_TRUE(registry_.requests().empty());
}

TEST_F(Lookup, ABodyThatIsNoJsonFailsTheCall) {
  answer_json("GET /verify/" + AUDIO, {{"attestations", {attestation("r1", 1)}}});
  answer("GET /verify/" + FILE,
         testing::PeerResponse::with(200, "<html><body>Bad gateway</body></html>"));
  const Result<json> result = run_lookup({AUDIO, FILE}, "FP");
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), "error decoding response body");
  // The failure at FILE stops the lookup, so /match is never sent.
  EXPECT_EQ(requests_seen().size(), 2u);  // nothing after the failure
  // An empty body is not JSON either, so a /match with no hashes fails the same way.
  answer("POST /match", testing::PeerResponse::with(200, ""));
  EXPECT_EQ(run_lookup({}, "FP").error(), "error decoding response body");
}

}  // namespace
}  // namespace lumoq

/*
 * Builds the registry double's request handler. Every request is first written as a JSON line.
 * Then GET /verify/… is answered with one signed attestation, POST /match with one signed earlier
 * match, and anything else with 404. The statements are fixed texts, signed anew each time a
 * request is answered.
 */
#include "registry_answers.hpp"

#include <chrono>
#include <string>

namespace lumoq::e2e {

namespace {

using nlohmann::json;

// The statements as the registry signs them: compact JSON, keys in ascending order.
const char* const ANA_STATEMENT =
    R"({"attested_at":1718000000000,"handle":"ana","kind":"track",)"
    R"("reservation":{"policy":"https://ana.example/terms","train_ai":"n"},)"
    R"("title":"Night Drive","via":"account"})";
const char* const BEN_STATEMENT =
    R"({"attested_at":1600000000000,"handle":"ben","kind":"stem",)"
    R"("reservation":{"policy":null,"train_ai":"y"},"title":"Lights Out","via":"machine"})";

testing::PeerResponse json_answer(unsigned status, const json& body) {
  return testing::PeerResponse::with(status, body.dump(), {{"Content-Type", "application/json"}});
}

json verify_answer(const testing::TestSigningKey& key) {
  return {{"attestations",
           json::array({testing::signed_attestation(key, "reg-ana-1", ANA_STATEMENT)})}};
}

json match_answer(const testing::TestSigningKey& key) {
  json earlier = testing::signed_attestation(key, "reg-ben-7", BEN_STATEMENT);
  // The match figures are added to the attestation object after it is signed, beside its signed
  // fields.
  earlier["match"] = {
      {"at_seconds", 61.5}, {"overlap_seconds", 12.25}, {"mean_differing_bits", 3.04}};
  return {{"matches", json::array({earlier})}};
}

}  // namespace

testing::RegistryHandler registry_answers(const testing::TestSigningKey& key, JsonLines& lines) {
  // The lambda captures key and lines by reference, which is why both must outlive the handler.
  return [&key, &lines](const testing::RecordedRequest& request) {
    const std::chrono::duration<double> at = std::chrono::steady_clock::now().time_since_epoch();
    lines.write({{"registry",
                  {{"at", at.count()},
                   {"method", request.method},
                   {"target", request.target},
                   {"content_type", request.header("Content-Type").value_or("")},
                   {"body", request.body}}}});
    // Any target under /verify/ gets the same registration, whatever id follows.
    if (request.method == "GET" && request.target.starts_with("/verify/")) {
      return json_answer(200, verify_answer(key));
    }
    if (request.method == "POST" && request.target == "/match") {
      return json_answer(200, match_answer(key));
    }
    return json_answer(404, {{"error", "no such page: " + request.target}});
  };
}

}  // namespace lumoq::e2e

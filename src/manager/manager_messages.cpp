/*
 * Builds the requests sent to the License Manager and turns its answers into the replies of the
 * "manager" and "register" commands. Every read of an answer goes through field, so an answer that
 * is no object or lacks a key gives JSON null instead of throwing.
 */
#include "manager/manager_messages.hpp"

#include <utility>

namespace lumoq {
namespace {

using nlohmann::json;

// The answer's value under key, or null when the answer is no object or lacks the key.
json field(const json& answer, const char* key) {
  if (!answer.is_object()) return nullptr;
  const auto found = answer.find(key);
  return found == answer.end() ? json(nullptr) : *found;
}

}  // namespace

json status_request() { return json::object({{"op", "status"}}); }

json attest_request(AttestClaim claim) {
  json request = json::object();
  // A missing fingerprint is still written, as null, so the attest request always has all seven
  // keys.
  request["fingerprint"] = claim.fingerprint ? json(std::move(*claim.fingerprint)) : json(nullptr);
  request["from"] = std::string(APPLICATION_TITLE);
  request["kind"] = std::move(claim.kind);
  request["op"] = "attest";
  request["path"] = std::move(claim.path);
  request["reservation"] = std::move(claim.reservation);
  request["title"] = std::move(claim.title);
  return request;
}

json manager_status(const Result<json>& outcome) {
  json status = json::object();
  if (!outcome) {
    status["error"] = outcome.error();
    status["running"] = false;
    return status;
  }
  status["account"] = field(*outcome, "account");
  status["enrolled"] = field(*outcome, "enrolled");
  status["handle"] = field(*outcome, "handle");
  status["running"] = true;
  return status;
}

Result<json> registration_outcome(const json& answer) {
  const json type = field(answer, "type");
  if (type.is_string() && type.get_ref<const std::string&>() == "attested") {
    return field(answer, "attestation");
  }
  const json error = field(answer, "error");
  // An answer whose "error" is missing or not a string, such as {"type":"denied"}, becomes "not
  // registered"; the exact text "unknown service" becomes the too-old text, and any other string
  // passes unchanged.
  if (!error.is_string()) return fail(std::string(NOT_REGISTERED));
  const std::string& text = error.get_ref<const std::string&>();
  if (text == "unknown service") return fail(std::string(MANAGER_TOO_OLD));
  return fail(text);
}

}  // namespace lumoq

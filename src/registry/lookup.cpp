/*
 * Looks a recording up with one client: a GET per valid content hash, then an optional POST with
 * the fingerprint, each run through run_blocking and awaited in turn. Every answer's attestation
 * list is checked against the registry key and merged into Findings, which drops ids already taken
 * by either list. The first failed request ends the whole lookup with its failure; otherwise both
 * lists are sorted by attested_at.
 */
#include "registry/lookup.hpp"

#include <set>

#include "json/json_text.hpp"
#include "registry/attestation_check.hpp"
#include "registry/attestation_order.hpp"
#include "registry/registry_client.hpp"
#include "runtime/blocking.hpp"

namespace lumoq {

namespace {

using json = nlohmann::json;

// The lists of one lookup and the identifiers already taken by either of them.
struct Findings {
  // Shared by both lists; attestations without a string id all count under the empty identifier,
  // so only the first of them is kept.
  std::set<std::string> taken;
  std::vector<json> exact;
  std::vector<json> recording;
  json iscc = nullptr;

  void take(std::vector<json> checked, std::vector<json>& into) {
    for (json& attestation : checked) {
      const auto id = attestation.find("id");
      const std::string identifier =
          id != attestation.end() && id->is_string() ? id->get<std::string>() : std::string();
      // exact is filled first, so an id found both by hash and by fingerprint stays in exact only.
      if (taken.insert(identifier).second) into.push_back(std::move(attestation));
    }
  }
};

const json& member_or_null(const json& answer, const char* key) {
  static const json null_value = nullptr;
  if (!answer.is_object()) return null_value;
  const auto found = answer.find(key);
  return found == answer.end() ? null_value : *found;
}

// A request's body read as one JSON value.
boost::asio::awaitable<Result<json>> ask(Runtime& runtime, RegistryClient& client, std::string url,
                                         std::optional<std::string> body) {
  // The lambda holds its own copies of url and body; client is captured by reference and must
  // outlive the awaited request.
  auto request = run_blocking(runtime, [&client, url, body] {
    return body ? client.post_json(url, *body) : client.get(url);
  });
  Result<Result<std::string>> outcome = co_await std::move(request);
  // The outer Result fails when the blocking run itself fails, the inner one when the HTTP request
  // fails; both texts pass on unchanged.
  if (!outcome) co_return outcome.failure();
  if (!*outcome) co_return outcome->failure();
  Result<json> parsed = parse_json(outcome->value());
  if (!parsed) co_return fail("error decoding response body");
  co_return std::move(parsed).value();
}

}  // namespace

// Every awaited operation here is made into a named local first and then awaited: g++ 12 may
// destroy the temporaries of a co_await expression twice.

bool is_content_hash(const std::string& text) {
  if (text.size() != 64) return false;
  for (const char c : text) {
    const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    if (!hex) return false;
  }
  return true;
}

boost::asio::awaitable<Result<json>> lookup(Runtime& runtime, const RegistrySettings& registry,
                                            std::vector<std::string> hashes,
                                            std::optional<std::string> fingerprint) {
  Result<std::unique_ptr<RegistryClient>> client =
      RegistryClient::create({registry.timeout, registry.ca_bundle});
  if (!client) co_return client.failure();
  const VerifyingKey key(registry.public_key);
  Findings findings;

  for (const std::string& hash : hashes) {
    // A hash that is not 64 hex digits is skipped without a request instead of failing the lookup.
    if (!is_content_hash(hash)) continue;
    auto asking = ask(runtime, **client, registry.base_url + "/verify/" + hash, std::nullopt);
    const Result<json> answer = co_await std::move(asking);
    if (!answer) co_return answer.failure();
    findings.take(check_attestations(member_or_null(*answer, "attestations"), key), findings.exact);
  }

  // An empty fingerprint counts as none, so no POST is made and iscc stays null.
  if (fingerprint && !fingerprint->empty()) {
    const std::string body = write_json(json{{"fingerprint", *fingerprint}});
    auto asking = ask(runtime, **client, registry.base_url + "/match", body);
    const Result<json> answer = co_await std::move(asking);
    if (!answer) co_return answer.failure();
    const json& error = member_or_null(*answer, "error");
    // A string "error" in the match answer fails the whole lookup and discards any exact results
    // already found.
    if (error.is_string()) co_return fail(error.get<std::string>());
    findings.iscc = member_or_null(*answer, "iscc_audio");
    findings.take(check_attestations(member_or_null(*answer, "matches"), key), findings.recording);
  }

  sort_by_attested_at(findings.exact);
  sort_by_attested_at(findings.recording);
  co_return json{{"exact", std::move(findings.exact)},
                 {"iscc", std::move(findings.iscc)},
                 {"recording", std::move(findings.recording)}};
}

}  // namespace lumoq

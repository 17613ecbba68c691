/*
 * Checks the registry's attestations: each element is copied and given "holds", whether its
 * signature verifies under the registry key, and "s", its statement text parsed as JSON. holds
 * returns false at the first missing or wrongly typed member, so the key is only asked to verify a
 * 64-byte signature over a string statement.
 */
#include "registry/attestation_check.hpp"

#include "json/json_text.hpp"
#include "registry/base64_strict.hpp"

namespace lumoq {

namespace {

using json = nlohmann::json;

const json* string_member(const json& object, const char* key) {
  const auto found = object.find(key);
  if (found == object.end() || !found->is_string()) return nullptr;
  return &*found;
}

bool holds(const json& attestation, const VerifyingKey& key) {
  const json* signature_text = string_member(attestation, "signature");
  if (signature_text == nullptr) return false;
  const std::optional<Bytes> signature =
      decode_base64_strict(signature_text->get_ref<const std::string&>());
  if (!signature || signature->size() != 64) return false;
  const json* statement = string_member(attestation, "statement");
  if (statement == nullptr) return false;
  const json* public_key = string_member(attestation, "public_key");
  // The attestation's public_key must equal the key's text exactly, so one that names another key
  // fails before any signature check.
  if (public_key == nullptr || public_key->get_ref<const std::string&>() != key.text()) {
    return false;
  }
  return key.verifies(*signature, statement->get_ref<const std::string&>());
}

json parsed_statement(const json& attestation) {
  const json* statement = string_member(attestation, "statement");
  // A missing statement parses "{}" and so gives an empty object; a statement that is no JSON
  // gives null.
  Result<json> parsed = parse_json(statement ? statement->get_ref<const std::string&>() : "{}");
  return parsed ? std::move(parsed).value() : json(nullptr);
}

}  // namespace

json check_attestation(const json& element, const VerifyingKey& key) {
  if (!element.is_object()) return json{{"holds", false}, {"s", json::object()}};
  json checked = element;
  checked["holds"] = holds(element, key);
  checked["s"] = parsed_statement(element);
  return checked;
}

std::vector<json> check_attestations(const json& list, const VerifyingKey& key) {
  std::vector<json> checked;
  if (!list.is_array()) return checked;
  checked.reserve(list.size());
  for (const json& element : list) checked.push_back(check_attestation(element, key));
  return checked;
}

}  // namespace lumoq

// The attestation check on any input. The first byte chooses what the rest is:
//   0: an element as JSON text, checked as the registry sent it: the result is the element with
//      "holds" (a boolean) and "s" set, everything else kept; a non-object gives
//      {"holds":false,"s":{}}.
//   1: a statement text, signed with the fuzzer's key: it holds, and "s" is the statement read
//      as JSON (null when it is none).
//   2: the same with one bit of the signature flipped: it does not hold.

#include <string>
#include <string_view>

#include "fuzz_target.hpp"
#include "json/json_text.hpp"
#include "peers/registry_signer.hpp"
#include "registry/attestation_check.hpp"
#include "registry/base64_strict.hpp"
#include "registry/verifying_key.hpp"

namespace {

using json = nlohmann::json;
using lumoq::fuzz::require;

const lumoq::testing::TestSigningKey& signing_key() {
  static const lumoq::testing::TestSigningKey key(std::vector<std::uint8_t>(32, 7));
  return key;
}

const lumoq::VerifyingKey& verifying_key() {
  static const lumoq::VerifyingKey key(signing_key().public_key_text());
  return key;
}

void check_as_sent(std::string_view text) {
  const auto element = lumoq::parse_json(text);
  if (!element) return;
  const json checked = lumoq::check_attestation(*element, verifying_key());
  require(checked.is_object() && checked.contains("s") && checked["holds"].is_boolean());
  if (!element->is_object()) {
    require(checked == json{{"holds", false}, {"s", json::object()}});
    return;
  }
  for (const auto& [key, value] : element->items()) {
    if (key != "holds" && key != "s") require(checked.at(key) == value);
  }
}

void check_signed(std::string_view statement, bool flip, std::size_t bit) {
  json attestation =
      lumoq::testing::signed_attestation(signing_key(), "id", std::string(statement));
  if (flip) {
    auto signature = *lumoq::decode_base64_strict(attestation["signature"].get<std::string>());
    signature[(bit / 8) % signature.size()] ^= static_cast<std::uint8_t>(1U << (bit % 8));
    attestation["signature"] = lumoq::testing::base64(signature);
  }
  const json checked = lumoq::check_attestation(attestation, verifying_key());
  require(checked["holds"] == !flip);
  const auto parsed = lumoq::parse_json(statement);
  require(checked["s"] == (parsed ? *parsed : json(nullptr)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::string_view rest(reinterpret_cast<const char*>(data) + 2, size - 2);
  switch (data[0] % 3) {
    case 0:
      check_as_sent(rest);
      break;
    case 1:
      check_signed(rest, false, 0);
      break;
    default:
      check_signed(rest, true, data[1]);
      break;
  }
  return 0;
}

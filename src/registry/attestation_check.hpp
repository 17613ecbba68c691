#pragma once
// The check of the registry's signed attestations: each comes back as an object with "holds"
// (true only when its statement is signed by the registry's key) and "s" (the statement
// parsed from its text, null when it is no JSON) added. Pure functions.

#include <nlohmann/json.hpp>
#include <vector>

#include "registry/verifying_key.hpp"

namespace lumoq {

// A copy of the element with "holds" and "s" set. null, and any other element that is not an
// object, comes out as {"holds":false,"s":{}}.
nlohmann::json check_attestation(const nlohmann::json& element, const VerifyingKey& key);

// One checked element per element of an array, in order; anything else gives none.
std::vector<nlohmann::json> check_attestations(const nlohmann::json& list, const VerifyingKey& key);

}  // namespace lumoq

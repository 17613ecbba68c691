#pragma once
// Ordering of checked attestations by registration time.

#include <nlohmann/json.hpp>
#include <vector>

namespace lumoq {

// Stable sort, ascending by s.attested_at when that is a JSON integer from 0 to 2^64 - 1;
// every other entry counts as the largest unsigned 64-bit value and so goes last, in order.
void sort_by_attested_at(std::vector<nlohmann::json>& entries);

}  // namespace lumoq

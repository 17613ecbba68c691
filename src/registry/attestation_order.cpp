/*
 * Sorts checked attestations by s.attested_at, reduced to one unsigned 64-bit key per entry;
 * std::stable_sort keeps entries with equal keys in their input order.
 */
#include "registry/attestation_order.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace lumoq {

namespace {

std::uint64_t attested_at_key(const nlohmann::json& entry) {
  constexpr std::uint64_t NO_TIME = std::numeric_limits<std::uint64_t>::max();
  if (!entry.is_object()) return NO_TIME;
  const auto s = entry.find("s");
  if (s == entry.end() || !s->is_object()) return NO_TIME;
  const auto at = s->find("attested_at");
  if (at == s->end() || !at->is_number_integer()) return NO_TIME;  // floats are not integers
  // Integers above the signed 64-bit range are held as unsigned, so they are read as unsigned
  // directly.
  if (at->is_number_unsigned()) return at->get<std::uint64_t>();
  const std::int64_t signed_value = at->get<std::int64_t>();
  // A negative time such as -5 gets NO_TIME and sorts last.
  return signed_value < 0 ? NO_TIME : static_cast<std::uint64_t>(signed_value);
}

}  // namespace

void sort_by_attested_at(std::vector<nlohmann::json>& entries) {
  std::stable_sort(entries.begin(), entries.end(),
                   [](const nlohmann::json& a, const nlohmann::json& b) {
                     return attested_at_key(a) < attested_at_key(b);
                   });
}

}  // namespace lumoq

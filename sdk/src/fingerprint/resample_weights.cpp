/*
 * Evaluates the used taps of one fraction and caches each row in an open-addressed table keyed by
 * the bits of f. find probes linearly from a multiplicative hash; a miss writes the row into a
 * fixed block and records an entry, until max_rows entries exist.
 */
#include "resample_weights.hpp"

#include <bit>
#include <cstring>

namespace lumoq::detail {

TapRow evaluate_row(const SincFilter& filter, double f, double* weights) {
  TapRow row{weights, 0, 0, 0.0};
  for (std::int64_t d = -filter.k + 1; d <= filter.k; ++d) {
    double weight = 0.0;
    if (!tap_weight(filter.c * (static_cast<double>(d) - f), weight)) continue;
    if (row.taps == 0) row.first = d;
    weights[row.taps++] = weight;
    row.wsum = row.wsum + weight;
  }
  return row;
}

WeightCache::WeightCache(const SincFilter& filter, std::size_t max_rows)
    : filter_(filter),
      stride_(static_cast<std::size_t>(2 * filter.k)),
      max_rows_(max_rows),
      slots_(std::bit_ceil(2 * max_rows + 2), -1) {}

bool WeightCache::find(double f, TapRow& row) {
  std::uint64_t key = 0;
  std::memcpy(&key, &f, sizeof key);
  const std::size_t mask = slots_.size() - 1;
  std::size_t slot = static_cast<std::size_t>((key * 0x9E3779B97F4A7C15u) >> 40) & mask;
  while (slots_[slot] >= 0) {
    const Entry& entry = entries_[static_cast<std::size_t>(slots_[slot])];
    if (entry.key == key) {
      row = {entry.weights, entry.first, entry.taps, entry.wsum};
      return true;
    }
    slot = (slot + 1) & mask;
  }
  // Full and f is new: nothing is inserted, and the caller evaluates the row itself.
  if (entries_.size() >= max_rows_) return false;
  const std::size_t in_block = entries_.size() % ROWS_PER_BLOCK;
  // A fresh block every 64 rows; earlier blocks never move, so their row pointers stay valid.
  if (in_block == 0) blocks_.emplace_back(ROWS_PER_BLOCK * stride_);
  const TapRow fresh = evaluate_row(filter_, f, blocks_.back().data() + in_block * stride_);
  slots_[slot] = static_cast<std::int32_t>(entries_.size());
  entries_.push_back({key, fresh.first, fresh.taps, fresh.wsum, fresh.weights});
  row = fresh;
  return true;
}

}  // namespace lumoq::detail

#pragma once
// Tap weights of the resampler, cached per fractional position.
//
// An output at position t = b + f (b = floor(t), f = t - b, which is exact) reads the taps
// w = b + d for d = -K+1 .. K, and x = c × (w - t) equals c × (d - f) bit for bit: w - t and
// d - f are the same real number, and both differences round it the same way. So every output
// with the same f uses exactly the same weights, and the same used taps (|x| <= 16, a contiguous
// run of d). A resampling ratio with a small denominator has few distinct f (one at 44.1 kHz,
// about 1,500 in four minutes at 48 kHz), so each row of weights is evaluated once.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "resample.hpp"

namespace lumoq::detail {

// The used taps of one fractional position: weights[i] belongs to d = first + i.
struct TapRow {
  const double* weights;
  std::int64_t first;
  std::size_t taps;
  double wsum;  // the weights summed in tap order, as an output with every tap inside uses it
};

// Evaluates the row of fraction f into `weights` (room for 2K values).
TapRow evaluate_row(const SincFilter& filter, double f, double* weights);

// A bounded cache of rows, keyed by the bits of f. Owned by one worker.
class WeightCache {
 public:
  static constexpr std::size_t ROWS_PER_BLOCK = 64;

  WeightCache(const SincFilter& filter, std::size_t max_rows);
  // The row of f, evaluated on first use; or false when the cache is full and f is new.
  bool find(double f, TapRow& row);

 private:
  struct Entry {
    std::uint64_t key;
    std::int64_t first;
    std::size_t taps;
    double wsum;
    const double* weights;
  };
  SincFilter filter_;
  std::size_t stride_;
  std::size_t max_rows_;
  std::vector<std::int32_t> slots_;  // index into entries_, or -1; a power of two in size
  std::vector<Entry> entries_;
  // Rows live in blocks of ROWS_PER_BLOCK that never move, so a row stays valid while others are
  // added.
  std::vector<std::vector<double>> blocks_;
};

}  // namespace lumoq::detail

#pragma once
// The pieces the resampler's two output loops share (resample.cpp, resample_blocks.cpp).

#include <cmath>
#include <cstdint>
#include <span>

#include "resample.hpp"
#include "resample_weights.hpp"
#include "sample_convert.hpp"

namespace lumoq::detail {

// The whole resampling of one signal; each worker fills its own range of `out`.
struct ResampleJob {
  std::span<const float> samples;
  SincFilter filter;
  std::span<std::int16_t> out;
  // rate / 11025 in lowest terms, inputs / outputs: every `outputs` outputs the position moves on
  // by `inputs` input samples (up to rounding).
  std::size_t period_inputs;
  std::size_t period_outputs;
};

// The 16-bit output of a weighted sum: 0 when the weight sum is tiny or NaN.
inline std::int16_t finish(double acc, double wsum) {
  if (!(std::fabs(wsum) > GUARD)) return 0;
  return to_int16((acc / wsum) * FULL_SCALE);
}

// The position of output j: t = j / r, its floor b and its fraction t - b (exact).
struct Position {
  std::int64_t b;
  double f;
};

inline Position position(const SincFilter& filter, std::size_t j) {
  const double t = static_cast<double>(j) / filter.r;
  const double floor_t = std::floor(t);
  return {static_cast<std::int64_t>(floor_t), t - floor_t};
}

// One output at base b with any row, leaving out taps outside the signal and summing the weights
// of the taps it uses.
std::int16_t output_at(std::span<const float> samples, const TapRow& row, std::int64_t b);

// Output j on its own: its row from the cache, or evaluated into `scratch` (2K doubles).
std::int16_t single_output(const ResampleJob& job, WeightCache& cache, double* scratch,
                           std::size_t j);

// Outputs from `begin` on in whole blocks of a periodic layout (below); returns the first output
// it did not compute (`begin` when the rate has no usable period).
std::size_t resample_blocks(const ResampleJob& job, WeightCache& cache, double* scratch,
                            std::size_t begin, std::size_t end);

}  // namespace lumoq::detail

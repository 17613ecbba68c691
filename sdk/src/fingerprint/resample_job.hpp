#pragma once
// The pieces the resampler's two output loops share (resample.cpp, resample_blocks.cpp).

#include <cmath>
#include <cstdint>
#include <span>

#include "resample.hpp"
#include "resample_weights.hpp"
#include "sample_convert.hpp"

namespace lumoq::detail {

// A run of outputs of one signal; each worker fills its own range of `out`.
//
// `samples` is a window of the input: input w (counted from the signal's start) is
// samples[w - first]. A tap outside the window is left out, as a tap outside the signal is, so the
// window must hold every input that the outputs asked for use: the whole signal, or (when the
// signal arrives in pieces) everything from the lowest tap of the first output to the highest
// tap of the last one, with the signal's start or end where the window reaches it.
struct ResampleJob {
  std::span<const float> samples;
  std::int64_t first;  // the input index of samples[0]
  SincFilter filter;
  std::span<std::int16_t> out;
  std::size_t out_first;  // the output index of out[0]
  // rate / 11025 in lowest terms, inputs / outputs: every `outputs` outputs the position moves on
  // by `inputs` input samples (up to rounding).
  std::size_t period_inputs;
  std::size_t period_outputs;

  // One past the input index of the window's last sample.
  std::int64_t end() const { return first + static_cast<std::int64_t>(samples.size()); }
  bool holds(std::int64_t w) const { return w >= first && w < end(); }
  double sample(std::int64_t w) const {
    return static_cast<double>(samples[static_cast<std::size_t>(w - first)]);
  }
  void put(std::size_t j, std::int16_t value) const { out[j - out_first] = value; }
};

// The job of a rate other than 11025 Hz, without samples or outputs yet.
ResampleJob resample_job(std::uint32_t rate);

// The fast path's conversion of each sample on its own; `out` holds as many as `samples`.
void convert_samples(std::span<const float> samples, std::span<std::int16_t> out);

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

// One output at base b with any row, leaving out taps outside the window and summing the weights
// of the taps it uses.
std::int16_t output_at(const ResampleJob& job, const TapRow& row, std::int64_t b);

// Output j on its own: its row from the cache, or evaluated into `scratch` (2K doubles).
std::int16_t single_output(const ResampleJob& job, WeightCache& cache, double* scratch,
                           std::size_t j);

// Outputs [begin, end) (output indices), with the caller's cache and scratch (2K doubles).
void resample_range(const ResampleJob& job, WeightCache& cache, double* scratch, std::size_t begin,
                    std::size_t end);

// Cached weights per worker, in doubles (16 MiB); a rate with more distinct fractions than fit
// evaluates the rest on the spot.
inline constexpr std::size_t CACHE_DOUBLES = std::size_t{1} << 21;

// The rows a worker's cache may hold for `filter`.
inline std::size_t cache_rows(const SincFilter& filter) {
  const auto stride = static_cast<std::size_t>(2 * filter.k);
  return CACHE_DOUBLES / stride > 1 ? CACHE_DOUBLES / stride : 1;
}

// The outputs of one block of the periodic layout (0 when the rate has none). A range of a whole
// number of blocks leaves none of its outputs to the slower output-by-output loop.
std::size_t block_outputs(const ResampleJob& job);

// Outputs from `begin` on in whole blocks of a periodic layout (below); returns the first output
// it did not compute (`begin` when the rate has no usable period).
std::size_t resample_blocks(const ResampleJob& job, WeightCache& cache, double* scratch,
                            std::size_t begin, std::size_t end);

}  // namespace lumoq::detail

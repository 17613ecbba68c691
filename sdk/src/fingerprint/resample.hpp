#pragma once
// The resampler's parameters and its entry point with an explicit number of workers.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace lumoq::detail {

inline constexpr double PI = 3.141592653589793;
inline constexpr double CUTOFF_FACTOR = 0.8;
inline constexpr double HALF_WIDTH = 16.0;  // zero crossings of the sinc on each side
inline constexpr double WINDOW_FACTOR = 0.0625;
inline constexpr double GUARD = 1e-12;

// The windowed-sinc filter for one input rate other than 11025 Hz.
struct SincFilter {
  double r;        // output rate / input rate
  double c;        // cut-off factor, min(r, 1) × 0.8
  std::int64_t k;  // half-width in input samples, ceil(16 / c)
};

SincFilter sinc_filter(std::uint32_t rate);

// The weight of a tap at distance x = c × (w - t), or nothing (false) for a tap that is skipped
// because |x| > 16.
bool tap_weight(double x, double& weight);

// resample_to_11025 with the outputs split over at most `workers` threads; the result does not
// depend on `workers`.
std::vector<std::int16_t> resample_to_11025(std::span<const float> samples, std::uint32_t rate,
                                            std::size_t workers);

}  // namespace lumoq::detail

#pragma once
// The 16-bit conversion shared by both resampling paths.

#include <cmath>
#include <cstdint>

namespace lumoq::detail {

inline constexpr double FULL_SCALE = 32767.0;

// Nearest integer with halves away from zero, then clamped to the 16-bit range; NaN gives 0.
inline std::int16_t to_int16(double v) {
  const double r = std::round(v);
  if (r < -32768.0) return -32768;
  if (r > 32767.0) return 32767;
  if (std::isnan(r)) return 0;
  return static_cast<std::int16_t>(r);
}

}  // namespace lumoq::detail

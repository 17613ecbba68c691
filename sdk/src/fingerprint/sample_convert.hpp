#pragma once
// The 16-bit conversion shared by both resampling paths.

#include <cmath>
#include <cstdint>

namespace lumoq::detail {

inline constexpr double FULL_SCALE = 32767.0;

// The nearest integer to v, halves away from zero, exactly as std::round gives it, from
// instructions that WebAssembly has: the whole part t = trunc(v), then one step away from zero
// when v - t (exact: it is v's own fraction bits) is at least a half. Infinities and NaN give a
// NaN difference and stay as they are.
inline double round_by_trunc(double v) {
  const double whole = std::trunc(v);
  return std::fabs(v - whole) >= 0.5 ? whole + std::copysign(1.0, v) : whole;
}

// The module would call its C library's round once per sample; natively std::round is as fast.
inline double round_half_away(double v) {
#if defined(__wasm__)
  return round_by_trunc(v);
#else
  return std::round(v);
#endif
}

// Nearest integer with halves away from zero, then clamped to the 16-bit range; NaN gives 0.
inline std::int16_t to_int16(double v) {
  const double r = round_half_away(v);
  if (r < -32768.0) return -32768;
  if (r > 32767.0) return 32767;
  if (std::isnan(r)) return 0;
  return static_cast<std::int16_t>(r);
}

}  // namespace lumoq::detail

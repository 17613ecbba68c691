// The per-call tables of the engine: the frame window and the band map.

#include <cmath>

#include "engine.hpp"
#include "resample.hpp"

namespace lumoq::detail {

std::vector<double> frame_window() {
  std::vector<double> window(FRAME_SIZE);
  for (std::size_t i = 0; i < FRAME_SIZE; ++i) {
    // twice is 2i, so the weight is (0.54 - 0.46 cos(2πi / 4095)) / 32767, which equals 0.08 /
    // 32767 at both i = 0 and i = 4095.
    const double twice = static_cast<double>(i) + static_cast<double>(i);
    window[i] = (std::cos((twice * PI) / 4095.0) * -0.46 + 0.54) / 32767.0;
  }
  return window;
}

std::vector<std::uint8_t> band_map() {
  constexpr double LN2 = 0.6931471805599453;
  std::vector<std::uint8_t> bands(FRAME_SIZE, 0);
  for (std::size_t j = FIRST_BIN; j <= LAST_BIN; ++j) {
    // This is the bin's frequency in Hz. For example, j = 10 gives about 26.92 Hz, v about -0.031,
    // a fractional part of 0.969, and band 11.
    const double f = (static_cast<double>(j) * 11025.0) * 0x1p-12;
    const double v = std::log(f / 27.5) / LN2;
    const auto band = static_cast<std::int32_t>(std::trunc((v - std::floor(v)) * 12.0));
    // Taking the remainder twice keeps the band within 0 to 11.
    bands[j] = static_cast<std::uint8_t>(((band % 12) + 12) % 12);
  }
  return bands;
}

}  // namespace lumoq::detail

#pragma once
// Colours of the icon. Pixels are stored as sRGB bytes; mixing (anti-aliased edges, downscaling)
// happens in linear light so that thin bright arcs keep their weight on the dark tile.

#include <cstdint>

namespace lumoq::icon {

struct Srgb {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
};

struct Linear {
  double r = 0;
  double g = 0;
  double b = 0;
};

// The page's theme colours.
inline constexpr Srgb kInk{8, 8, 10};
inline constexpr Srgb kRule{29, 29, 34};
inline constexpr Srgb kAcid{217, 255, 63};

double channel_to_linear(std::uint8_t value);
// The byte whose linear value lies nearest, so that to_srgb(to_linear(c)) == c exactly.
std::uint8_t channel_to_srgb(double linear);

Linear to_linear(Srgb colour);
Srgb to_srgb(Linear colour);

// a where t == 0, b where t == 1.
Linear mix(Linear a, Linear b, double t);

}  // namespace lumoq::icon

/*
 * Converts between sRGB bytes and linear light through one 256-entry table of decoded byte values,
 * built once on first use. Decoding reads the table directly. Encoding searches the table for the
 * nearest entry, so encoding a decoded byte gives back the same byte.
 */
#include "colour.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

namespace lumoq::icon {
namespace {

double decode(double encoded) {
  // The sRGB transfer curve: a straight segment near black, and a 2.4 power above 0.04045.
  return encoded <= 0.04045 ? encoded / 12.92 : std::pow((encoded + 0.055) / 1.055, 2.4);
}

// Linear light of every byte value, rising strictly.
const std::array<double, 256>& linear_of_byte() {
  static const std::array<double, 256> table = [] {
    std::array<double, 256> values{};
    for (std::size_t i = 0; i < values.size(); ++i) {
      values[i] = decode(static_cast<double>(i) / 255.0);
    }
    return values;
  }();
  return table;
}

}  // namespace

double channel_to_linear(std::uint8_t value) { return linear_of_byte()[value]; }

std::uint8_t channel_to_srgb(double linear) {
  const auto& table = linear_of_byte();
  // lower_bound finds the first entry not below linear. The nearer of it and its predecessor wins,
  // and a tie goes to the upper one. Values at or below 0 give 0, and values above 1 give 255.
  const auto above = std::lower_bound(table.begin(), table.end(), linear);
  if (above == table.begin()) return 0;
  if (above == table.end()) return 255;
  const auto below = above - 1;
  const bool nearer_below = linear - *below < *above - linear;
  return static_cast<std::uint8_t>((nearer_below ? below : above) - table.begin());
}

Linear to_linear(Srgb colour) {
  return {channel_to_linear(colour.r), channel_to_linear(colour.g), channel_to_linear(colour.b)};
}

Srgb to_srgb(Linear colour) {
  return {channel_to_srgb(colour.r), channel_to_srgb(colour.g), channel_to_srgb(colour.b)};
}

Linear mix(Linear a, Linear b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

}  // namespace lumoq::icon

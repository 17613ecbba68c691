#pragma once
// A square picture in memory: 8 bits a channel in the order red, green, blue, alpha, rows from
// top to bottom, no padding between rows.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace lumoq::icon {

struct Picture {
  int size = 0;                    // width and height in pixels
  std::vector<std::uint8_t> rgba;  // size * size * 4 bytes

  static Picture blank(int size) {
    const auto bytes = static_cast<std::size_t>(size) * static_cast<std::size_t>(size) * 4;
    return Picture{size, std::vector<std::uint8_t>(bytes, 0)};
  }
  std::size_t offset(int x, int y) const {
    return (static_cast<std::size_t>(y) * static_cast<std::size_t>(size) +
            static_cast<std::size_t>(x)) *
           4;
  }
};

}  // namespace lumoq::icon

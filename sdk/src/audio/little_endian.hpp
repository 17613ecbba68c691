/*
 * Reads unsigned 16- and 32-bit little-endian values through byte pointers, assembling the bytes
 * with shifts so that host byte order and alignment do not matter.
 */
#pragma once
// Little-endian integers out of byte buffers.

#include <cstdint>

namespace lumoq {

inline std::uint16_t load_u16le(const unsigned char* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

inline std::uint32_t load_u32le(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

}  // namespace lumoq

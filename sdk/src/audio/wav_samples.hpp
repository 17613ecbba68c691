#pragma once
// The samples of a WAV data chunk out of its bytes, for the reader and for the analysis that
// reads the file's bytes only once.

#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>

#include "audio/little_endian.hpp"

namespace lumoq {

// One integer sample of `Bytes` bytes (1 to 4) at `p`, as the signed value the WAV format
// defines: 8-bit data, stored unsigned, as the byte minus 128; wider data as its little-endian
// two's-complement value.
template <std::size_t Bytes>
std::int32_t wav_integer(const unsigned char* p) {
  if constexpr (Bytes == 1) {
    return static_cast<std::int32_t>(p[0]) - 128;
  } else if constexpr (Bytes == 2) {
    return static_cast<std::int16_t>(load_u16le(p));
  } else if constexpr (Bytes == 3) {
    const std::uint32_t raw = p[0] | (p[1] << 8) | (static_cast<std::uint32_t>(p[2]) << 16);
    return static_cast<std::int32_t>(raw << 8) >> 8;
  } else {
    return static_cast<std::int32_t>(load_u32le(p));
  }
}

// Calls `f(width)` with width a std::integral_constant of the sample width, `sample_bytes` (1 to
// 4; wider reads as 4), so that each width gets a loop of its own.
template <class F>
void with_sample_width(std::size_t sample_bytes, F f) {
  switch (sample_bytes) {
    case 1:
      f(std::integral_constant<std::size_t, 1>{});
      break;
    case 2:
      f(std::integral_constant<std::size_t, 2>{});
      break;
    case 3:
      f(std::integral_constant<std::size_t, 3>{});
      break;
    default:
      f(std::integral_constant<std::size_t, 4>{});
      break;
  }
}

// out.size() integer samples of `sample_bytes` bytes each (1 to 4) from `bytes`, as wav_integer
// reads them.
void decode_wav_integers(const unsigned char* bytes, std::size_t sample_bytes,
                         std::span<std::int32_t> out);

// The audio hash's values of out.size() such samples in one pass: each sample moved to the top of
// 32 bits (a WAV sample is a whole number of bytes wide, so the move never leaves the range).
// The same values as decode_wav_integers followed by to_integer_hash_values.
void decode_wav_hash_values(const unsigned char* bytes, std::size_t sample_bytes,
                            std::span<std::int32_t> out);

// out.size() 32-bit IEEE float samples from `bytes`, as stored.
void decode_wav_floats(const unsigned char* bytes, std::span<float> out);

}  // namespace lumoq

#include "audio/wav_samples.hpp"

#include <bit>

#include "audio/little_endian.hpp"

namespace lumoq {

namespace {

std::int32_t decode_integer(const unsigned char* p, std::size_t bytes) {
  switch (bytes) {
    case 1:
      return static_cast<std::int32_t>(p[0]) - 128;
    case 2:
      return static_cast<std::int16_t>(load_u16le(p));
    case 3: {
      const std::uint32_t raw = p[0] | (p[1] << 8) | (static_cast<std::uint32_t>(p[2]) << 16);
      return static_cast<std::int32_t>(raw << 8) >> 8;
    }
    default:
      return static_cast<std::int32_t>(load_u32le(p));
  }
}

template <std::size_t Bytes>
void decode_integers(const unsigned char* p, std::span<std::int32_t> out) {
  for (std::int32_t& sample : out) {
    sample = decode_integer(p, Bytes);
    p += Bytes;
  }
}

// Sample bytes b0 (lowest) .. b(n-1) become the 32-bit value with them as its top n bytes; the
// sign bit lands where it belongs. Loops of plain shifts, so that the compiler makes them vectors.
void hash_values_8(const unsigned char* p, std::span<std::int32_t> out) {
  for (std::size_t i = 0; i < out.size(); ++i) {
    out[i] = static_cast<std::int32_t>(static_cast<std::uint32_t>(p[i] ^ 0x80U) << 24);
  }
}

void hash_values_16(const unsigned char* p, std::span<std::int32_t> out) {
  for (std::size_t i = 0; i < out.size(); ++i) {
    out[i] = static_cast<std::int32_t>(static_cast<std::uint32_t>(load_u16le(p + 2 * i)) << 16);
  }
}

void hash_values_24(const unsigned char* p, std::span<std::int32_t> out) {
  for (std::size_t i = 0; i < out.size(); ++i) {
    const unsigned char* const s = p + 3 * i;
    out[i] = static_cast<std::int32_t>((static_cast<std::uint32_t>(s[0]) << 8) |
                                       (static_cast<std::uint32_t>(s[1]) << 16) |
                                       (static_cast<std::uint32_t>(s[2]) << 24));
  }
}

void hash_values_32(const unsigned char* p, std::span<std::int32_t> out) {
  for (std::size_t i = 0; i < out.size(); ++i) {
    out[i] = static_cast<std::int32_t>(load_u32le(p + 4 * i));
  }
}

}  // namespace

void decode_wav_hash_values(const unsigned char* bytes, std::size_t sample_bytes,
                            std::span<std::int32_t> out) {
  switch (sample_bytes) {
    case 1:
      hash_values_8(bytes, out);
      break;
    case 2:
      hash_values_16(bytes, out);
      break;
    case 3:
      hash_values_24(bytes, out);
      break;
    default:
      hash_values_32(bytes, out);
      break;
  }
}

void decode_wav_integers(const unsigned char* bytes, std::size_t sample_bytes,
                         std::span<std::int32_t> out) {
  switch (sample_bytes) {
    case 1:
      decode_integers<1>(bytes, out);
      break;
    case 2:
      decode_integers<2>(bytes, out);
      break;
    case 3:
      decode_integers<3>(bytes, out);
      break;
    default:
      decode_integers<4>(bytes, out);
      break;
  }
}

void decode_wav_floats(const unsigned char* bytes, std::span<float> out) {
  for (std::size_t i = 0; i < out.size(); ++i) {
    out[i] = std::bit_cast<float>(load_u32le(bytes + i * 4));
  }
}

}  // namespace lumoq

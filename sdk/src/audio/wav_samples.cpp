#include "audio/wav_samples.hpp"

#include <bit>

#include "audio/little_endian.hpp"

namespace lumoq {

namespace {

template <std::size_t Bytes>
void decode_integers(const unsigned char* p, std::span<std::int32_t> out) {
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = wav_integer<Bytes>(p + i * Bytes);
}

// Each sample moved to the top of 32 bits: its bytes become the value's top bytes, the sign bit
// where it belongs. A loop of plain loads and shifts, which the compiler makes vectors.
template <std::size_t Bytes>
void hash_values(const unsigned char* p, std::span<std::int32_t> out) {
  for (std::size_t i = 0; i < out.size(); ++i) {
    const auto sample = static_cast<std::uint32_t>(wav_integer<Bytes>(p + i * Bytes));
    out[i] = static_cast<std::int32_t>(sample << (32 - 8 * Bytes));
  }
}

}  // namespace

void decode_wav_hash_values(const unsigned char* bytes, std::size_t sample_bytes,
                            std::span<std::int32_t> out) {
  with_sample_width(sample_bytes, [&](auto width) { hash_values<width>(bytes, out); });
}

void decode_wav_integers(const unsigned char* bytes, std::size_t sample_bytes,
                         std::span<std::int32_t> out) {
  with_sample_width(sample_bytes, [&](auto width) { decode_integers<width>(bytes, out); });
}

void decode_wav_floats(const unsigned char* bytes, std::span<float> out) {
  for (std::size_t i = 0; i < out.size(); ++i) {
    out[i] = std::bit_cast<float>(load_u32le(bytes + i * 4));
  }
}

}  // namespace lumoq

#pragma once
// The samples of a WAV data chunk out of its bytes, for the reader and for the analysis that
// reads the file's bytes only once.

#include <cstddef>
#include <cstdint>
#include <span>

namespace lumoq {

// out.size() integer samples of `sample_bytes` bytes each (1 to 4) from `bytes`, as the signed
// values the WAV format defines: 8-bit data, stored unsigned, as the byte minus 128; wider data as
// its little-endian two's-complement value.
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

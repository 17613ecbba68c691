#pragma once
// The audio content hash: SHA-256 of "lumoq-audio-1 {rate} {channels}\n" followed by every
// sample as a signed 32-bit little-endian value. Integer samples are shifted to the top of 32 bits
// and float samples scaled by 2^31, so the same audio hashes alike as 16-bit WAV, float WAV and
// FLAC.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "lumoq/result.hpp"
#include "lumoq/sha256.hpp"

namespace lumoq {

// s × 2^(32 - bits) (no shift above 32 bits), clamped to the 32-bit range.
std::int32_t integer_hash_value(std::int32_t sample, unsigned bits);
// x × 2^31 rounded half away from zero, clamped to the 32-bit range; NaN gives 0.
std::int32_t float_hash_value(float sample);
// integer_hash_value of every sample, in place.
void to_integer_hash_values(std::span<std::int32_t> samples, unsigned bits);
// float_hash_value of each of `samples` into `out`, which holds as many.
void to_float_hash_values(std::span<const float> samples, std::span<std::int32_t> out);

class AudioHasher {
 public:
  // Fed the header line at once.
  AudioHasher(std::uint32_t sample_rate, std::uint16_t channels);
  void add(std::int32_t value);
  void add(std::span<const std::int32_t> values);
  // The digest as 64 lower-case hexadecimal digits.
  std::string finish() &&;

 private:
  void flush();
  Sha256 sha_;
  // Values waiting for the next SHA-256 update, so single values do not cost one call each.
  std::array<unsigned char, 4096> pending_{};
  std::size_t pending_size_ = 0;
};

// Nothing when the name selects no decoder (the file is not touched), else the hash of the file's
// decoded audio, streamed. Errors: the four decoder texts of decode_audio.
Result<std::optional<std::string>> audio_content_hash(const std::string& path);

}  // namespace lumoq

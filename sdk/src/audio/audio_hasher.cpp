/*
 * Turns decoded samples into full-range signed 32-bit values and hashes their little-endian bytes
 * after a line naming the sample rate and channel count. Integer samples are shifted left by 32
 * minus their width and clamped; float samples are scaled by 2^31, rounded and clamped, with NaN
 * giving 0. AudioHasher gathers single values in pending_ and, on a little-endian host, passes
 * whole spans straight to the hash once pending_ is flushed, so the bytes hashed are the same on
 * either kind of host.
 */
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "lumoq/audio_hash.hpp"

namespace lumoq {

namespace {

constexpr std::int64_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();

// The low byte comes first whatever the host's byte order.
void store_le(unsigned char* p, std::int32_t value) {
  const auto bits = static_cast<std::uint32_t>(value);
  p[0] = static_cast<unsigned char>(bits);
  p[1] = static_cast<unsigned char>(bits >> 8);
  p[2] = static_cast<unsigned char>(bits >> 16);
  p[3] = static_cast<unsigned char>(bits >> 24);
}

}  // namespace

namespace {

// |sample| <= 2^31 and k <= 32, so the product always fits in 64 bits.
inline std::int32_t shifted(std::int32_t sample, std::int64_t factor) {
  return static_cast<std::int32_t>(std::clamp(sample * factor, kMin, kMax));
}

// Example: 16 bits give 2^16, and 32 bits give 1. Widths above 32 also give 1, so they are never
// shifted.
std::int64_t shift_factor(unsigned bits) { return std::int64_t{1} << (bits <= 32 ? 32 - bits : 0); }

}  // namespace

std::int32_t integer_hash_value(std::int32_t sample, unsigned bits) {
  return shifted(sample, shift_factor(bits));
}

// With k = 32 - bits below 32, s × 2^k leaves the 32-bit range exactly when s lies outside
// [INT32_MIN >> k, INT32_MAX >> k]; inside it the product is the shift. Said that way in 32-bit
// arithmetic, the loop runs on vectors.
void to_integer_hash_values(std::span<std::int32_t> samples, unsigned bits) {
  const unsigned k = bits <= 32 ? 32 - bits : 0;
  // k reaches 32 only when bits is 0; a 32-bit shift by 32 is undefined, so the 64-bit clamped
  // path takes it: 0 stays 0, and any other sample clamps to INT32_MIN or INT32_MAX.
  if (k >= 32) {
    const std::int64_t factor = shift_factor(bits);
    for (std::int32_t& sample : samples) sample = shifted(sample, factor);
    return;
  }
  // Example with 24 bits: k is 8, low is -8388608 and high is 8388607. 8388607 becomes 2147483392,
  // and 8388608 clamps to INT32_MAX.
  const std::int32_t low = std::numeric_limits<std::int32_t>::min() >> k;
  const std::int32_t high = std::numeric_limits<std::int32_t>::max() >> k;
  for (std::int32_t& sample : samples) {
    const std::int32_t s = sample;
    // Shifted as unsigned so no signed overflow occurs; the result is used only when s lies within
    // [low, high].
    const auto moved = static_cast<std::int32_t>(static_cast<std::uint32_t>(s) << k);
    sample = s < low ? std::numeric_limits<std::int32_t>::min()
                     : (s > high ? std::numeric_limits<std::int32_t>::max() : moved);
  }
}

std::int32_t float_hash_value(float sample) {
  if (std::isnan(sample)) return 0;
  // Example: 0.5 gives 1073741824, while 1.0 gives 2147483648, which clamps to 2147483647.
  const double v = std::round(static_cast<double>(sample) * 2147483648.0);  // halves away from 0
  if (v < -2147483648.0) return static_cast<std::int32_t>(kMin);
  if (v > 2147483647.0) return static_cast<std::int32_t>(kMax);
  return static_cast<std::int32_t>(v);
}

void to_float_hash_values(std::span<const float> samples, std::span<std::int32_t> out) {
  for (std::size_t i = 0; i < samples.size(); ++i) out[i] = float_hash_value(samples[i]);
}

AudioHasher::AudioHasher(std::uint32_t sample_rate, std::uint16_t channels) {
  const std::string line =
      "lumoq-audio-1 " + std::to_string(sample_rate) + " " + std::to_string(channels) + "\n";
  // The line enters the hash before any sample, so the same samples at another rate or channel
  // count hash differently.
  sha_.update(std::span(reinterpret_cast<const unsigned char*>(line.data()), line.size()));
}

void AudioHasher::add(std::int32_t value) {
  // Flushing only when pending_ is full keeps the bytes in the order the values came.
  if (pending_size_ == pending_.size()) flush();
  store_le(pending_.data() + pending_size_, value);
  pending_size_ += 4;
}

void AudioHasher::add(std::span<const std::int32_t> values) {
  if constexpr (std::endian::native == std::endian::little) {
    // Pending bytes go in first so they precede this span's bytes, as they would on the
    // byte-by-byte path.
    flush();
    sha_.update(
        std::span(reinterpret_cast<const unsigned char*>(values.data()), values.size_bytes()));
  } else {
    for (const std::int32_t value : values) add(value);
  }
}

void AudioHasher::flush() {
  sha_.update(std::span<const unsigned char>(pending_.data(), pending_size_));
  pending_size_ = 0;
}

std::string AudioHasher::finish() && {
  // Bytes still pending enter the hash before the digest is taken.
  flush();
  return sha_.finish_hex();
}

}  // namespace lumoq

#pragma once
// The samples of an opened stream as blocks of floats, integer samples scaled by 2^-(bits-1).

#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

#include "audio/audio_stream.hpp"

namespace lumoq {

inline constexpr std::size_t kFloatBlockSamples = 16384;

// Integer scale 2^-(bits-1), exact as a float for every width we deliver (at most 32 bits).
inline float integer_scale(unsigned bits) {
  return std::ldexp(1.0F, -static_cast<int>(bits == 0 ? 0 : bits - 1));
}

// Integer samples as floats: each rounded to the nearest float and scaled by integer_scale.
inline void integers_to_floats(std::span<const std::int32_t> in, float scale, float* out) {
  for (std::size_t i = 0; i < in.size(); ++i) out[i] = static_cast<float>(in[i]) * scale;
}

// Calls `sink` with each block of float samples, in order, until the end of the stream.
template <class Sink>
Status for_each_float_block(AudioStream& stream, Sink sink) {
  std::vector<float> floats(kFloatBlockSamples);
  if (stream.info().format == SampleFormat::floating) {
    for (;;) {
      const auto got = stream.read(std::span(floats));
      if (!got) return got.failure();
      if (*got == 0) return ok();
      sink(std::span<const float>(floats.data(), *got));
    }
  }
  const float scale = integer_scale(stream.info().bits_per_sample);
  std::vector<std::int32_t> integers(kFloatBlockSamples);
  for (;;) {
    const auto got = stream.read(std::span(integers));
    if (!got) return got.failure();
    if (*got == 0) return ok();
    integers_to_floats(std::span(integers).first(*got), scale, floats.data());
    sink(std::span<const float>(floats.data(), *got));
  }
}

}  // namespace lumoq

// The whole signal of a WAV or FLAC file as floats.

#include <cmath>
#include <vector>

#include "audio/audio_stream.hpp"
#include "lumoq/audio.hpp"

namespace lumoq {

namespace {

constexpr std::size_t kBlockSamples = 16384;

// Integer scale 2^-(bits-1), exact as a float for every width we deliver (at most 32 bits).
float integer_scale(unsigned bits) {
  return std::ldexp(1.0F, -static_cast<int>(bits == 0 ? 0 : bits - 1));
}

Status read_integers(AudioStream& stream, std::vector<float>& samples) {
  const float scale = integer_scale(stream.info().bits_per_sample);
  std::vector<std::int32_t> block(kBlockSamples);
  for (;;) {
    const auto got = stream.read(block);
    if (!got) return got.failure();
    if (*got == 0) return ok();
    const std::size_t start = samples.size();
    samples.resize(start + *got);
    float* const out = samples.data() + start;
    for (std::size_t i = 0; i < *got; ++i) out[i] = static_cast<float>(block[i]) * scale;
  }
}

Status read_floats(AudioStream& stream, std::vector<float>& samples) {
  for (;;) {
    const std::size_t start = samples.size();
    samples.resize(start + kBlockSamples);
    const auto got = stream.read(std::span(samples).subspan(start));
    if (!got) return got.failure();
    samples.resize(start + *got);
    if (*got == 0) return ok();
  }
}

}  // namespace

float integer_sample_to_float(std::int32_t sample, unsigned bits) {
  return static_cast<float>(sample) * integer_scale(bits);
}

Result<DecodedAudio> decode_audio(const std::string& path, AudioFormat format) {
  auto stream = AudioStream::open(path, format);
  if (!stream) return stream.failure();
  DecodedAudio audio;
  audio.sample_rate = stream->info().sample_rate;
  audio.channels = stream->info().channels;
  // The hint is bounded by the bytes the file holds, never by a header's claim alone.
  audio.samples.reserve(stream->samples_hint());
  const Status read = stream->info().format == SampleFormat::floating
                          ? read_floats(*stream, audio.samples)
                          : read_integers(*stream, audio.samples);
  if (!read) return read.failure();
  return audio;
}

}  // namespace lumoq

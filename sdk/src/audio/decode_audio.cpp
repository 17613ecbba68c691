// The whole signal of a WAV or FLAC file as floats: kept interleaved, or mixed to mono as it comes.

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

// Calls `sink` with each block of float samples, in order, until the end of the stream.
template <class Sink>
Status for_each_block(AudioStream& stream, Sink sink) {
  std::vector<float> floats(kBlockSamples);
  if (stream.info().format == SampleFormat::floating) {
    for (;;) {
      const auto got = stream.read(std::span(floats));
      if (!got) return got.failure();
      if (*got == 0) return ok();
      sink(std::span<const float>(floats.data(), *got));
    }
  }
  const float scale = integer_scale(stream.info().bits_per_sample);
  std::vector<std::int32_t> integers(kBlockSamples);
  for (;;) {
    const auto got = stream.read(std::span(integers));
    if (!got) return got.failure();
    if (*got == 0) return ok();
    for (std::size_t i = 0; i < *got; ++i) floats[i] = static_cast<float>(integers[i]) * scale;
    sink(std::span<const float>(floats.data(), *got));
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
  const Status read = for_each_block(*stream, [&audio](std::span<const float> block) {
    audio.samples.insert(audio.samples.end(), block.begin(), block.end());
  });
  if (!read) return read.failure();
  return audio;
}

Result<MonoAudio> decode_mono(const std::string& path, AudioFormat format) {
  auto stream = AudioStream::open(path, format);
  if (!stream) return stream.failure();
  const std::uint16_t channels = stream->info().channels;
  const std::size_t per_group = channels == 0 ? 1 : channels;
  MonoMixer mixer(channels, stream->samples_hint() / per_group);
  const Status read =
      for_each_block(*stream, [&mixer](std::span<const float> block) { mixer.add(block); });
  if (!read) return read.failure();
  return MonoAudio{std::move(mixer).finish(), stream->info().sample_rate, channels};
}

}  // namespace lumoq

// The whole signal of a WAV or FLAC file as floats: kept interleaved, or mixed to mono as it comes.

#include <vector>

#include "audio/audio_stream.hpp"
#include "audio/float_blocks.hpp"
#include "lumoq/audio.hpp"

namespace lumoq {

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
  const Status read = for_each_float_block(*stream, [&audio](std::span<const float> block) {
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
      for_each_float_block(*stream, [&mixer](std::span<const float> block) { mixer.add(block); });
  if (!read) return read.failure();
  return MonoAudio{std::move(mixer).finish(), stream->info().sample_rate, channels};
}

}  // namespace lumoq

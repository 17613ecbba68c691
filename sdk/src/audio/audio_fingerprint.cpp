#include "audio/audio_fingerprint.hpp"

#include "audio/audio_stream.hpp"
#include "audio/float_blocks.hpp"
#include "lumoq/fingerprint.hpp"
#include "lumoq/fingerprint_stream.hpp"

namespace lumoq {

// A rate of 0 has no resampled signal, so such audio is never fingerprinted; its seconds are
// the IEEE quotient (0/0 or n/0, neither finite), which the JSON form writes as null.
Result<AudioFields> fingerprint_audio(const std::string& path, AudioFormat format) {
  auto stream = AudioStream::open(path, format);
  if (!stream) return stream.failure();
  const std::uint32_t rate = stream->info().sample_rate;
  MonoMixer mixer(stream->info().channels);
  FingerprintStream fingerprint(rate);
  std::uint64_t mono_count = 0;
  const auto feed = [&](std::span<const float> mono) {
    mono_count += mono.size();
    fingerprint.add(mono);
  };
  const Status read = for_each_float_block(*stream, [&](std::span<const float> block) {
    mixer.add(block);
    feed(mixer.mixed());
    mixer.take_mixed();
  });
  if (!read) return read.failure();
  feed(std::move(mixer).finish());
  AudioFields fields;
  fields.seconds = static_cast<double>(mono_count) / static_cast<double>(rate);
  const Fingerprint words = std::move(fingerprint).finish();
  if (words.size() >= MIN_TEXT_WORDS) {
    fields.fingerprint = fingerprint_text(words);
    fields.iscc = iscc_audio_code(words);
  }
  return fields;
}

}  // namespace lumoq

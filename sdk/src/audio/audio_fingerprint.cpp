/*
 * Streams a file's decoded float samples through a mono mixer into a fingerprint stream, counting
 * the mono samples so that finish can give the duration. fingerprint_audio opens the stream, hands
 * every float block to add, and calls finish once the reads end. finish passes on whatever the
 * mixer still holds, then sets the fingerprint text and ISCC code only when enough words came out.
 */
#include "audio/audio_fingerprint.hpp"

#include "audio/audio_stream.hpp"
#include "audio/float_blocks.hpp"
#include "lumoq/fingerprint.hpp"

namespace lumoq {

AudioFingerprinter::AudioFingerprinter(std::uint32_t rate, std::uint16_t channels,
                                       std::size_t workers)
    : rate_(rate), mixer_(channels), fingerprint_(rate, workers) {}

void AudioFingerprinter::add(std::span<const float> interleaved) {
  mixer_.add(interleaved);
  // The count and the fingerprint both read mixer_.mixed() before take_mixed is called on it.
  mono_count_ += mixer_.mixed().size();
  fingerprint_.add(mixer_.mixed());
  mixer_.take_mixed();
}

void AudioFingerprinter::add_mono(std::span<const float> mono) {
  mono_count_ += mono.size();
  fingerprint_.add(mono);
}

// A rate of 0 has no resampled signal, so such audio is never fingerprinted; its seconds are
// the IEEE quotient (0/0 or n/0, neither finite), which the JSON form writes as null.
AudioFields AudioFingerprinter::finish() && {
  // Samples the mixer still holds at the end are counted and fingerprinted like the rest.
  const MonoSamples last = std::move(mixer_).finish();
  mono_count_ += last.size();
  fingerprint_.add(last);
  AudioFields fields;
  // Example: 441000 mono samples at 44100 Hz give 10.0 seconds, whatever the channel count, since
  // the count is of mixed samples.
  fields.seconds = static_cast<double>(mono_count_) / static_cast<double>(rate_);
  const Fingerprint words = std::move(fingerprint_).finish();
  // With fewer than MIN_TEXT_WORDS words, fingerprint and iscc stay empty while seconds is still
  // set.
  if (words.size() >= MIN_TEXT_WORDS) {
    fields.fingerprint = fingerprint_text(words);
    fields.iscc = iscc_audio_code(words);
  }
  return fields;
}

Result<AudioFields> fingerprint_audio(const std::string& path, AudioFormat format) {
  auto stream = AudioStream::open(path, format);
  if (!stream) return stream.failure();
  AudioFingerprinter fingerprinter(stream->info().sample_rate, stream->info().channels,
                                   fingerprint_workers());
  const Status read = for_each_float_block(
      *stream, [&](std::span<const float> block) { fingerprinter.add(block); });
  // A failed read returns its failure, and nothing of the partial fingerprint is kept.
  if (!read) return read.failure();
  return std::move(fingerprinter).finish();
}

}  // namespace lumoq

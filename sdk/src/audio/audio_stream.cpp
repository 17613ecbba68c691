/*
 * Puts either a WAV reader or a FLAC decoder in one variant and forwards reads to it. open picks
 * the reader by format, copies its header into a StreamInfo and prefixes open failures with the
 * format's name. damaged prefixes later read failures in the same way. Float reads are served only
 * by the WAV reader, and a FLAC stream always reports integer samples.
 */
#include "audio/audio_stream.hpp"

#include <utility>

namespace lumoq {

Result<AudioStream> AudioStream::open(const std::string& path, AudioFormat format, Md5Check md5) {
  if (format == AudioFormat::wav) {
    auto wav = WavReader::open(path);
    if (!wav) return fail("not a WAV file we can read: " + wav.error());
    const WavHeader& h = wav->header();
    const StreamInfo info{h.sample_rate, h.channels, h.bits_per_sample, h.format};
    return AudioStream(std::move(*wav), info);
  }
  auto flac = FlacDecoder::open(path, md5);
  if (!flac) return fail("not a FLAC file we can read: " + flac.error());
  const FlacInfo& f = flac->info();
  // FLAC samples are always integers here, so callers choosing by info().format never ask a FLAC
  // stream for floats.
  const StreamInfo info{f.sample_rate, f.channels, f.bits_per_sample, SampleFormat::integer};
  return AudioStream(std::move(*flac), info);
}

std::uint64_t AudioStream::samples_hint() const {
  return std::visit([](const auto& reader) { return reader.samples_hint(); }, reader_);
}

std::optional<WavReader::DataChunk> AudioStream::wav_data() const {
  const auto* wav = std::get_if<WavReader>(&reader_);
  if (wav == nullptr) return std::nullopt;
  return WavReader::DataChunk{wav->data_offset(), static_cast<std::uint32_t>(wav->data_bytes())};
}

Failure AudioStream::damaged(const std::string& description) const {
  const bool wav = std::holds_alternative<WavReader>(reader_);
  return fail((wav ? "damaged WAV: " : "damaged FLAC: ") + description);
}

Result<std::size_t> AudioStream::read(std::span<std::int32_t> out) {
  // A failure is reworded as damage; a count, 0 at the end, passes unchanged.
  auto got = std::visit([out](auto& reader) { return reader.read(out); }, reader_);
  if (!got) return damaged(got.error());
  return got;
}

Result<std::size_t> AudioStream::read(std::span<float> out) {
  auto* wav = std::get_if<WavReader>(&reader_);
  // A FLAC stream reports a float read as damage rather than converting its samples.
  if (wav == nullptr) return damaged("the samples are integers");
  auto got = wav->read(out);
  if (!got) return damaged(got.error());
  return got;
}

}  // namespace lumoq

#pragma once
// One decoder behind one interface: the WAV reader or the FLAC decoder, opened by format, with
// their failures worded as the analysis reports them.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>

#include "lumoq/audio.hpp"
#include "lumoq/flac_decoder.hpp"
#include "lumoq/result.hpp"
#include "lumoq/wav_reader.hpp"

namespace lumoq {

struct StreamInfo {
  std::uint32_t sample_rate = 0;
  std::uint16_t channels = 0;
  std::uint16_t bits_per_sample = 0;
  SampleFormat format = SampleFormat::integer;
};

class AudioStream {
 public:
  // Failure: "not a WAV file we can read: {}" or "not a FLAC file we can read: {}". `md5`
  // applies to FLAC files.
  static Result<AudioStream> open(const std::string& path, AudioFormat format,
                                  Md5Check md5 = Md5Check::verify);

  const StreamInfo& info() const { return info_; }
  // A capacity for the samples to come, bounded by the file's length.
  std::uint64_t samples_hint() const;
  // Where a WAV file's sample bytes lie in the file; nothing for a FLAC stream.
  std::optional<WavReader::DataChunk> wav_data() const;

  // The next block, 0 at the end. Failure: "damaged WAV: {}" or "damaged FLAC: {}".
  Result<std::size_t> read(std::span<std::int32_t> out);  // integer streams
  Result<std::size_t> read(std::span<float> out);         // float streams (WAV only)

 private:
  AudioStream(std::variant<WavReader, FlacDecoder> reader, StreamInfo info)
      : reader_(std::move(reader)), info_(info) {}
  Failure damaged(const std::string& description) const;

  std::variant<WavReader, FlacDecoder> reader_;
  StreamInfo info_;
};

}  // namespace lumoq

#pragma once
// Decoded audio of WAV and FLAC files, chosen by the file name's extension, and its mono mix.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "lumoq/large_buffer.hpp"
#include "lumoq/result.hpp"

namespace lumoq {

enum class AudioFormat : std::uint8_t { wav, flac };

// The final component of a path: the text after its last "/", or the whole path.
std::string_view file_name_of(std::string_view path);
// "wav" and "wave" select the WAV reader, "flac" the FLAC decoder (ASCII case ignored); any
// other extension, an empty one or none (a name like ".wav") selects nothing.
std::optional<AudioFormat> decoder_for_name(std::string_view name);

struct DecodedAudio {
  std::vector<float> samples;  // all channels interleaved, in file order
  std::uint32_t sample_rate = 0;
  std::uint16_t channels = 0;
};

// An integer sample s of `bits` bits as float: s rounded to the nearest float, times 2^-(bits-1).
float integer_sample_to_float(std::int32_t sample, unsigned bits);

// Decodes the whole file. Errors: "not a WAV file we can read: {}", "damaged WAV: {}",
// "not a FLAC file we can read: {}", "damaged FLAC: {}".
Result<DecodedAudio> decode_audio(const std::string& path, AudioFormat format);

// One sample per time step: each group of `channels` samples (1 when 0) summed in index order in
// float arithmetic, then divided by the channel count as a float. A short last group still
// divides by the channel count.
MonoSamples mix_to_mono(const DecodedAudio& audio);

// The same mix built block by block as the samples come, in blocks split anywhere.
class MonoMixer {
 public:
  // `capacity`: mono samples to reserve room for (a hint, never trusted beyond that).
  explicit MonoMixer(std::uint16_t channels, std::size_t capacity = 0);
  void add(std::span<const float> interleaved);
  // The mono samples of the groups completed since the last take_mixed, for a mix that is used
  // as it comes instead of being kept whole.
  std::span<const float> mixed() const { return mono_; }
  void take_mixed() { mono_.clear(); }
  // The samples not yet taken, with a short last group.
  MonoSamples finish() &&;

 private:
  std::size_t channels_;
  float divisor_;
  float partial_ = 0.0F;  // the sum of an unfinished group
  std::size_t filled_ = 0;
  MonoSamples mono_;
};

struct MonoAudio {
  MonoSamples samples;
  std::uint32_t sample_rate = 0;
  std::uint16_t channels = 0;
};

// mix_to_mono(decode_audio(path, format)) without holding the interleaved signal: the same
// samples and the same errors.
Result<MonoAudio> decode_mono(const std::string& path, AudioFormat format);

}  // namespace lumoq

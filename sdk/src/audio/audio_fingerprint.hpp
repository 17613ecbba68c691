#pragma once
// The decoding steps of the file analysis, streamed: each block of a WAV or FLAC file is mixed
// to mono and fingerprinted as it is decoded, so nothing of the signal is kept.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "lumoq/audio.hpp"
#include "lumoq/fingerprint_stream.hpp"
#include "lumoq/result.hpp"

namespace lumoq {

// The fields of a FileReport that decoding gives.
struct AudioFields {
  std::optional<std::string> fingerprint;
  std::optional<std::string> iscc;
  double seconds = 0.0;
};

// The decoded samples of one file, interleaved, in blocks split anywhere: mixed to mono and
// fingerprinted as they come.
class AudioFingerprinter {
 public:
  // The fingerprint's work is split over at most `workers` threads, the caller's included.
  AudioFingerprinter(std::uint32_t rate, std::uint16_t channels, std::size_t workers);
  void add(std::span<const float> interleaved);
  // Samples mixed to mono already (by the caller, in whole groups), in place of add.
  void add_mono(std::span<const float> mono);
  AudioFields finish() &&;

 private:
  std::uint32_t rate_;
  MonoMixer mixer_;
  FingerprintStream fingerprint_;
  std::uint64_t mono_count_ = 0;
};

// Errors: the four decoder texts of decode_audio.
Result<AudioFields> fingerprint_audio(const std::string& path, AudioFormat format);

}  // namespace lumoq

#pragma once
// The decoding steps of the file analysis, streamed: each block of a WAV or FLAC file is mixed
// to mono and fingerprinted as it is decoded, so nothing of the signal is kept.

#include <optional>
#include <string>

#include "lumoq/audio.hpp"
#include "lumoq/result.hpp"

namespace lumoq {

// The fields of a FileReport that decoding gives.
struct AudioFields {
  std::optional<std::string> fingerprint;
  std::optional<std::string> iscc;
  double seconds = 0.0;
};

// Errors: the four decoder texts of decode_audio.
Result<AudioFields> fingerprint_audio(const std::string& path, AudioFormat format);

}  // namespace lumoq

#pragma once
// The file analysis of a WAV file that reads its bytes only once. The reader hashes each block
// of the file as it comes and hands the same blocks to two consumers on threads of their own: the
// audio hash, and the mono mix with the fingerprint. The outcome is that of the steps run one
// after the other, each opening the file by itself: a failure of the decoding comes first, then
// one of the file hash.

#include <optional>
#include <string>

#include "audio/audio_fingerprint.hpp"
#include "lumoq/result.hpp"

namespace lumoq {

struct AnalysedWav {
  std::string file_sha256;
  std::string audio_sha256;
  AudioFields audio;
};

// Errors: the decoder texts of decode_audio for a WAV file, "cannot open {}: {}" and "cannot read
// {}: {}". Nothing when the one read could not be made to stand for the steps (no thread could
// be started, or the file changed under it): the caller then runs the steps one by one.
Result<std::optional<AnalysedWav>> analyse_wav_in_one_read(const std::string& path);

}  // namespace lumoq

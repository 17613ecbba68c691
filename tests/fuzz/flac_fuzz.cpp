// The FLAC path on any bytes: the decoder (STREAMINFO, then every sample in blocks of changing
// sizes), then the analysis's decoding step (mono mix and fingerprint) on the same bytes. A
// stream read to its end yields whole sample frames, exactly STREAMINFO's count when it has one,
// and the analysis agrees with the decoder on whether it can be read and on its length.

#include <algorithm>
#include <vector>

#include "audio/audio_fingerprint.hpp"
#include "fuzz_target.hpp"
#include "lumoq/flac_decoder.hpp"
#include "memory_file.hpp"
#include "read_all.hpp"

using lumoq::fuzz::read_all;
using lumoq::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const lumoq::fuzz::MemoryFile file(data, size);
  if (!file.ok()) return 0;
  auto decoder = lumoq::FlacDecoder::open(file.path());
  if (!decoder) {
    require(!lumoq::fingerprint_audio(file.path(), lumoq::AudioFormat::flac).ok());
    return 0;
  }
  const lumoq::FlacInfo info = decoder->info();
  require(info.sample_rate != 0 && info.channels >= 1);
  const auto total = read_all<std::int32_t>(*decoder);
  const auto analysed = lumoq::fingerprint_audio(file.path(), lumoq::AudioFormat::flac);
  require(total.ok() == analysed.ok());
  if (!total) return 0;
  require(*total % info.channels == 0);
  const std::uint64_t per_channel = *total / info.channels;
  if (info.total_samples != 0) require(per_channel == info.total_samples);
  require(analysed->seconds == static_cast<double>(per_channel) / info.sample_rate);
  return 0;
}

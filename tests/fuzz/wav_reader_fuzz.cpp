// The WAV reader on any bytes: open, then every sample in blocks of changing sizes, as integers or
// floats as the header says; then the analysis's decoding step (mono mix and fingerprint) on the
// same bytes. A file read to its end yields whole sample frames and no more samples than it has
// bytes, and the analysis agrees with the reader on whether the file can be read and on its
// length.

#include <algorithm>
#include <vector>

#include "audio/audio_fingerprint.hpp"
#include "fuzz_target.hpp"
#include "lumoq/wav_reader.hpp"
#include "memory_file.hpp"
#include "read_all.hpp"

using lumoq::fuzz::read_all;
using lumoq::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const lumoq::fuzz::MemoryFile file(data, size);
  if (!file.ok()) return 0;
  auto reader = lumoq::WavReader::open(file.path());
  const auto analysed = lumoq::fingerprint_audio(file.path(), lumoq::AudioFormat::wav);
  if (!reader) {
    require(!analysed.ok());
    return 0;
  }
  const lumoq::WavHeader header = reader->header();
  const auto total = header.format == lumoq::SampleFormat::floating
                         ? read_all<float>(*reader)
                         : read_all<std::int32_t>(*reader);
  require(total.ok() == analysed.ok());
  if (!total) return 0;
  require(*total <= size);
  const std::size_t channels = std::max<std::size_t>(header.channels, 1);
  require(*total % channels == 0);
  if (header.sample_rate != 0) {
    require(analysed->seconds == static_cast<double>(*total / channels) / header.sample_rate);
  }
  require(analysed->fingerprint.has_value() == analysed->iscc.has_value());
  return 0;
}

#pragma once
// Audio files made in the tests: WAV bytes chunk by chunk and FLAC through libFLAC's encoder.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "support/temp_dir.hpp"

namespace lumoq::testing {

using Bytes = std::vector<unsigned char>;

constexpr std::uint16_t kTagPcm = 1;
constexpr std::uint16_t kTagFloat = 3;

struct FmtFields {
  std::uint16_t tag = kTagPcm;
  std::uint16_t channels = 1;
  std::uint32_t sample_rate = 44100;
  std::uint16_t bits = 16;
  bool extensible = false;  // WAVE_FORMAT_EXTENSIBLE with `tag` as its sub-format
};

Bytes fmt_body(const FmtFields& fmt);
// One chunk: id, declared size (the body's own when `declared` is negative), body, pad byte.
Bytes chunk(std::string_view id, const Bytes& body, long long declared = -1);
// "RIFF", size, "WAVE" and the chunks in the order given.
Bytes riff(const std::vector<Bytes>& chunks);
// A plain WAV file: fmt then data.
Bytes wav_file(const FmtFields& fmt, const Bytes& data);

// Little-endian sample data.
Bytes pcm8(const std::vector<std::uint8_t>& bytes);
Bytes pcm16(const std::vector<std::int16_t>& samples);
Bytes pcm24(const std::vector<std::int32_t>& samples);
Bytes pcm32(const std::vector<std::int32_t>& samples);
Bytes float32(const std::vector<float>& samples);

// Encodes interleaved samples with libFLAC into `path`.
void write_flac(const std::string& path, const std::vector<std::int32_t>& samples,
                unsigned channels, unsigned bits, unsigned sample_rate);

// A deterministic test signal: interleaved 16-bit samples of a few mixed tones and some noise.
std::vector<std::int16_t> test_signal(std::size_t frames, unsigned channels, unsigned sample_rate);

Bytes read_bytes(const std::string& path);

}  // namespace lumoq::testing

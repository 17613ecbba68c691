#pragma once
// Audio files made in the tests: WAV bytes chunk by chunk and FLAC through libFLAC's encoder.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "lumoq/result.hpp"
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

// A FLAC stream written by hand: STREAMINFO with the given fields, then frames whose every
// subframe is CONSTANT. Frame headers name 44.1 kHz and 16 bits explicitly, so any other
// STREAMINFO rate contradicts them; both STREAMINFO block sizes are the largest frame's and its
// MD5 is `md5` (all zero: none).
struct ConstantFrame {
  std::uint64_t number;  // the frame number written in its header
  std::uint32_t block;   // samples per channel, 1 to 65535
  std::int16_t value;
};
Bytes constant_flac(std::uint32_t streaminfo_rate, unsigned channels, std::uint64_t total_samples,
                    const std::vector<ConstantFrame>& frames,
                    const std::vector<unsigned char>& md5 = std::vector<unsigned char>(16, 0));
// Frames of `block` samples of silence covering `total_samples`, numbered from 0.
std::vector<ConstantFrame> silent_frames(std::uint64_t total_samples, std::uint32_t block);

// The offset of a FLAC file's first frame (just past its last metadata block).
std::size_t flac_audio_offset(const Bytes& flac);
// Offsets into a FLAC file that begins with "fLaC" and STREAMINFO.
inline constexpr std::size_t kStreaminfoMd5Offset = 26;

// A deterministic test signal: interleaved 16-bit samples of a few mixed tones and some noise.
std::vector<std::int16_t> test_signal(std::size_t frames, unsigned channels, unsigned sample_rate);

Bytes read_bytes(const std::string& path);

// Every sample of a FLAC file through the FLAC decoder, to its end, or the decoder's failure.
Result<std::vector<std::int32_t>> decode_flac(const std::string& path);

}  // namespace lumoq::testing

/*
 * Writes the benchmarks' recordings and owns their directory: write_wav builds one four-minute PCM
 * block with four_minutes and writes a 44-byte RIFF header followed by that block `repeats` times,
 * write_silence_flac feeds libFLAC zeroed blocks until `seconds` of audio are encoded, and
 * BenchDir makes a mkdtemp directory on construction and removes it with everything in it on
 * destruction.
 */
#include "bench_audio.hpp"

#include <FLAC/stream_encoder.h>
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <vector>

namespace lumoq::bench {

namespace {

// Little-endian, low byte first, as RIFF needs: 44100 (0xAC44) in 4 bytes gives 44 AC 00 00.
void put(std::ofstream& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.put(static_cast<char>((value >> (8 * i)) & 0xFF));
}

std::vector<char> four_minutes(std::uint32_t rate) {
  // 240 s of stereo frames at 4 bytes each: 44100 gives 10,584,000 frames, 42,336,000 bytes.
  const std::uint32_t frames = rate * 240;
  std::uint32_t state = 12345;
  std::vector<char> bytes(static_cast<std::size_t>(frames) * 4);
  for (std::uint32_t i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / rate;
    // The pitch climbs a semitone above 220 Hz every rate/4 frames (a quarter second) and wraps
    // after 12 steps.
    const double f = 220.0 * std::pow(2.0, static_cast<double>((i / (rate / 4)) % 12) / 12.0);
    for (int c = 0; c < 2; ++c) {
      // A fixed seed makes every run write the same bytes; state >> 8 keeps 24 bits, and dividing
      // by 2^23 then subtracting 1 maps them to [-1, 1).
      state = state * 1664525u + 1013904223u;
      const double noise = static_cast<double>(state >> 8) / 8388608.0 - 1.0;
      // Adding c radians gives the right channel a different phase from the left.
      const double v = 0.5 * std::sin(6.283185307179586 * f * t + c) + 0.01 * noise;
      // The peak of |v| is 0.51, so v * 32767 fits int16; the two bytes go little-endian into the
      // channel's slot of the 4-byte frame.
      const auto s = static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(v * 32767)));
      bytes[4 * i + 2 * c] = static_cast<char>(s & 0xFF);
      bytes[4 * i + 2 * c + 1] = static_cast<char>(s >> 8);
    }
  }
  return bytes;
}

}  // namespace

void write_wav(const std::string& path, std::uint32_t rate, unsigned repeats) {
  const std::vector<char> block = four_minutes(rate);
  // At 44.1 kHz, 15 repeats (an hour) give 635,040,000 data bytes; the RIFF size is these plus the
  // 36 header bytes after it.
  const auto data_bytes = static_cast<std::uint32_t>(block.size() * repeats);
  std::ofstream out(path, std::ios::binary);
  out.write("RIFF", 4);
  put(out, 36 + data_bytes, 4);
  out.write("WAVEfmt ", 8);
  // fmt chunk: 16 bytes, PCM (1), 2 channels, the rate, rate * 4 bytes a second, 4-byte frames, 16
  // bits.
  put(out, 16, 4);
  put(out, 1, 2);
  put(out, 2, 2);
  put(out, rate, 4);
  put(out, rate * 4, 4);
  put(out, 4, 2);
  put(out, 16, 2);
  out.write("data", 4);
  put(out, data_bytes, 4);
  for (unsigned r = 0; r < repeats; ++r) {
    out.write(block.data(), static_cast<std::streamsize>(block.size()));
  }
  // A failed write sets the stream's fail state and it stays set, so one check after all writes
  // covers every one.
  if (!out) throw std::runtime_error("cannot write " + path);
}

void write_silence_flac(const std::string& path, std::uint32_t seconds) {
  constexpr unsigned kBlock = 65535;
  const std::unique_ptr<FLAC__StreamEncoder, void (*)(FLAC__StreamEncoder*)> encoder(
      FLAC__stream_encoder_new(), FLAC__stream_encoder_delete);
  FLAC__StreamEncoder* const e = encoder.get();
  if (e == nullptr) throw std::runtime_error("no FLAC encoder");
  FLAC__stream_encoder_set_channels(e, 2);
  FLAC__stream_encoder_set_bits_per_sample(e, 16);
  FLAC__stream_encoder_set_sample_rate(e, 44100);
  FLAC__stream_encoder_set_streamable_subset(e, false);  // frames above 16384 samples
  FLAC__stream_encoder_set_blocksize(e, kBlock);
  FLAC__stream_encoder_set_compression_level(e, 0);
  if (FLAC__stream_encoder_init_file(e, path.c_str(), nullptr, nullptr) !=
      FLAC__STREAM_ENCODER_INIT_STATUS_OK) {
    throw std::runtime_error("cannot write " + path);
  }
  // One zeroed buffer of kBlock interleaved stereo frames serves every call; a shorter last call
  // reads only its first `frames` frames.
  const std::vector<FLAC__int32> silence(std::size_t{kBlock} * 2, 0);
  // An hour is 158,760,000 frames: 2422 full blocks, then one of 34,230.
  for (std::uint64_t left = std::uint64_t{seconds} * 44100; left > 0;) {
    const auto frames = static_cast<unsigned>(std::min<std::uint64_t>(left, kBlock));
    FLAC__stream_encoder_process_interleaved(e, silence.data(), frames);
    left -= frames;
  }
  if (!FLAC__stream_encoder_finish(e)) throw std::runtime_error("cannot write " + path);
}

BenchDir::BenchDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "lumoq-bench-XXXXXX").string();
  // mkdtemp replaces the XXXXXX in place, which needs the string's writable buffer.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  dir_ = pattern;
}

BenchDir::~BenchDir() {
  // The error_code overload keeps the destructor from throwing when removal fails.
  std::error_code ignored;
  std::filesystem::remove_all(dir_, ignored);
}

}  // namespace lumoq::bench

/*
 * Builds audio test inputs as byte vectors: WAV files assembled from little-endian fields chunk by
 * chunk, and FLAC streams either encoded to a file by libFLAC or written bit by bit with CONSTANT
 * subframes. fmt_body, chunk and riff nest in that order, and wav_file is their usual combination.
 * chunk can declare a size that disagrees with its body, which is how tests make damaged files.
 * The hand-written FLAC path uses one BitWriter per stream or frame, and its CRCs are taken over
 * the writer's finished bytes, so every field before a CRC must end on a byte boundary.
 */
#include "audio_fixtures.hpp"

#include <FLAC/stream_encoder.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string_view>

#include "lumoq/flac_decoder.hpp"

namespace lumoq::testing {

namespace {

// Little-endian, low byte first: 0x1234 appends 0x34 then 0x12.
void put16(Bytes& out, std::uint16_t v) {
  out.push_back(static_cast<unsigned char>(v));
  out.push_back(static_cast<unsigned char>(v >> 8));
}

// The same order over four bytes; 44100 (0xAC44) appends 44 AC 00 00.
void put32(Bytes& out, std::uint32_t v) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<unsigned char>(v >> shift));
}

}  // namespace

Bytes fmt_body(const FmtFields& fmt) {
  Bytes out;
  // Bytes per frame of all channels: stereo 16-bit gives 2 * 2 = 4, and the byte rate written
  // below is then 44100 * 4 = 176400.
  const std::uint16_t block_align = static_cast<std::uint16_t>(fmt.channels * (fmt.bits / 8));
  put16(out, fmt.extensible ? 0xFFFE : fmt.tag);
  put16(out, fmt.channels);
  put32(out, fmt.sample_rate);
  put32(out, fmt.sample_rate * block_align);
  put16(out, block_align);
  put16(out, fmt.bits);
  // The 22 extension bytes are the valid-bits field (2), the channel mask (4) and a 16-byte
  // sub-format whose first two bytes are `tag` and whose other 14 come from the fixed table.
  if (fmt.extensible) {
    put16(out, 22);        // cbSize
    put16(out, fmt.bits);  // valid bits
    put32(out, 0);         // channel mask
    put16(out, fmt.tag);
    const unsigned char tail[] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                  0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
    out.insert(out.end(), std::begin(tail), std::end(tail));
  }
  return out;
}

Bytes chunk(std::string_view id, const Bytes& body, long long declared) {
  Bytes out(id.begin(), id.end());
  // A non-negative `declared` is written as given even when it disagrees with the body, e.g. 10
  // declared over 6 bytes, so a reader sees a chunk that ends early.
  put32(out, declared < 0 ? static_cast<std::uint32_t>(body.size())
                          : static_cast<std::uint32_t>(declared));
  out.insert(out.end(), body.begin(), body.end());
  // The pad byte keeps the next chunk on an even offset and is not counted in the size field.
  if (body.size() % 2 == 1) out.push_back(0);
  return out;
}

Bytes riff(const std::vector<Bytes>& chunks) {
  Bytes body = {'W', 'A', 'V', 'E'};
  for (const Bytes& c : chunks) body.insert(body.end(), c.begin(), c.end());
  Bytes out = {'R', 'I', 'F', 'F'};
  // The RIFF size counts everything after this field: "WAVE" and every chunk including pad bytes.
  put32(out, static_cast<std::uint32_t>(body.size()));
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

Bytes wav_file(const FmtFields& fmt, const Bytes& data) {
  return riff({chunk("fmt ", fmt_body(fmt)), chunk("data", data)});
}

Bytes pcm8(const std::vector<std::uint8_t>& bytes) { return Bytes(bytes.begin(), bytes.end()); }

Bytes pcm16(const std::vector<std::int16_t>& samples) {
  Bytes out;
  for (const auto s : samples) put16(out, static_cast<std::uint16_t>(s));
  return out;
}

// The low three bytes of the two's-complement value, low first: -1 gives FF FF FF and 8388607
// gives FF FF 7F; bits above 24 are dropped.
Bytes pcm24(const std::vector<std::int32_t>& samples) {
  Bytes out;
  for (const auto s : samples) {
    const auto v = static_cast<std::uint32_t>(s);
    out.push_back(static_cast<unsigned char>(v));
    out.push_back(static_cast<unsigned char>(v >> 8));
    out.push_back(static_cast<unsigned char>(v >> 16));
  }
  return out;
}

Bytes pcm32(const std::vector<std::int32_t>& samples) {
  Bytes out;
  for (const auto s : samples) put32(out, static_cast<std::uint32_t>(s));
  return out;
}

Bytes float32(const std::vector<float>& samples) {
  Bytes out;
  // The float's IEEE bit pattern written like an integer; 1.0F gives 00 00 80 3F.
  for (const float s : samples) put32(out, std::bit_cast<std::uint32_t>(s));
  return out;
}

void write_flac(const std::string& path, const std::vector<std::int32_t>& samples,
                unsigned channels, unsigned bits, unsigned sample_rate) {
  // The deleter runs on every return, including the early returns that the ASSERT_* macros make
  // from this void function on failure.
  const std::unique_ptr<FLAC__StreamEncoder, void (*)(FLAC__StreamEncoder*)> encoder(
      FLAC__stream_encoder_new(), FLAC__stream_encoder_delete);
  ASSERT_TRUE(encoder);
  // libFLAC accepts these settings only before init_file, so they must stay ahead of it.
  FLAC__stream_encoder_set_channels(encoder.get(), channels);
  FLAC__stream_encoder_set_bits_per_sample(encoder.get(), bits);
  FLAC__stream_encoder_set_sample_rate(encoder.get(), sample_rate);
  FLAC__stream_encoder_set_compression_level(encoder.get(), 5);
  FLAC__stream_encoder_set_blocksize(encoder.get(), 4096);
  ASSERT_EQ(FLAC__stream_encoder_init_file(encoder.get(), path.c_str(), nullptr, nullptr),
            FLAC__STREAM_ENCODER_INIT_STATUS_OK);
  // Samples per channel; a trailing group of fewer than `channels` samples is not encoded.
  const auto frames = static_cast<unsigned>(samples.size() / channels);
  if (frames > 0) {
    ASSERT_TRUE(FLAC__stream_encoder_process_interleaved(encoder.get(), samples.data(), frames));
  }
  ASSERT_TRUE(FLAC__stream_encoder_finish(encoder.get()));
}

namespace {

// Bits written most significant first.
class BitWriter {
 public:
  void put(std::uint64_t value, unsigned bits) {
    // Counts i down from bits - 1 to 0, so the most significant requested bit goes first; put(5,
    // 3) adds 1, 0, 1, and bits of `value` above `bits` are ignored.
    for (unsigned i = bits; i-- > 0;) {
      current_ = static_cast<unsigned char>((current_ << 1) | ((value >> i) & 1));
      // A byte is pushed only once eight bits are collected; a partial byte stays in current_ and
      // is absent from bytes() until later puts complete it.
      if (++filled_ == 8) {
        bytes_.push_back(current_);
        current_ = 0;
        filled_ = 0;
      }
    }
  }
  Bytes& bytes() { return bytes_; }

 private:
  Bytes bytes_;
  unsigned char current_ = 0;
  unsigned filled_ = 0;
};

// MSB-first CRC over whole bytes with polynomial 0x07, initial value 0 and no final xor.
std::uint8_t crc8(const Bytes& bytes) {
  std::uint8_t crc = 0;
  for (const unsigned char byte : bytes) {
    crc ^= byte;
    for (int i = 0; i < 8; ++i)
      crc = static_cast<std::uint8_t>(crc & 0x80 ? (crc << 1) ^ 0x07 : crc << 1);
  }
  return crc;
}

// The 16-bit counterpart: polynomial 0x8005, initial value 0, each byte fed into the high half.
std::uint16_t crc16(const Bytes& bytes) {
  std::uint16_t crc = 0;
  for (const unsigned char byte : bytes) {
    crc ^= static_cast<std::uint16_t>(byte << 8);
    for (int i = 0; i < 8; ++i) {
      crc = static_cast<std::uint16_t>(crc & 0x8000 ? (crc << 1) ^ 0x8005 : crc << 1);
    }
  }
  return crc;
}

// The frame number in FLAC's UTF-8-like coding (values below 2^21 here).
void put_frame_number(BitWriter& out, std::uint64_t n) {
  // One byte below 0x80; larger numbers take a lead byte marking the length (0xC0, 0xE0, 0xF0) and
  // six payload bits per continuation byte, so 200 becomes 0xC3 0x88.
  if (n < 0x80) {
    out.put(n, 8);
  } else if (n < 0x800) {
    out.put(0xC0 | (n >> 6), 8);
    out.put(0x80 | (n & 0x3F), 8);
  } else if (n < 0x10000) {
    out.put(0xE0 | (n >> 12), 8);
    out.put(0x80 | ((n >> 6) & 0x3F), 8);
    out.put(0x80 | (n & 0x3F), 8);
  } else {
    out.put(0xF0 | (n >> 18), 8);
    out.put(0x80 | ((n >> 12) & 0x3F), 8);
    out.put(0x80 | ((n >> 6) & 0x3F), 8);
    out.put(0x80 | (n & 0x3F), 8);
  }
}

Bytes constant_frame(const ConstantFrame& frame, unsigned channels) {
  BitWriter out;
  out.put(0x3FFE, 14);  // sync
  out.put(0, 2);        // reserved, fixed block size
  out.put(7, 4);        // block size - 1 follows as 16 bits
  out.put(9, 4);        // 44.1 kHz
  // Values 0 to 7 here mean that many independent channels minus one.
  out.put(channels - 1, 4);
  out.put(4, 3);  // 16 bits per sample
  out.put(0, 1);
  put_frame_number(out, frame.number);
  out.put(frame.block - 1, 16);
  // The fields so far are 32 bits, whole frame-number bytes and 16 bits, so the writer is
  // byte-aligned and bytes() holds the entire header for the CRC-8.
  out.put(crc8(out.bytes()), 8);
  // Each subframe is an 8-bit header plus the 16-bit constant, so the frame stays byte-aligned and
  // the CRC-16 below covers the header, its CRC-8 and all subframes.
  for (unsigned c = 0; c < channels; ++c) {
    out.put(0, 8);  // padding bit, CONSTANT, no wasted bits
    // The cast keeps the two's-complement bits: -1 is written as 0xFFFF.
    out.put(static_cast<std::uint16_t>(frame.value), 16);
  }
  out.put(crc16(out.bytes()), 16);
  return std::move(out.bytes());
}

}  // namespace

Bytes constant_flac(std::uint32_t streaminfo_rate, unsigned channels, std::uint64_t total_samples,
                    const std::vector<ConstantFrame>& frames,
                    const std::vector<unsigned char>& md5) {
  BitWriter out;
  for (const char c : std::string_view("fLaC")) out.put(static_cast<unsigned char>(c), 8);
  out.put(0x80, 8);  // the last metadata block: STREAMINFO
  // 34 is the STREAMINFO body length: 18 bytes of fields below plus 16 MD5 bytes, so `md5` is
  // expected to hold 16 bytes.
  out.put(34, 24);
  // Minimum and maximum block size are both the largest frame block but never below 16: frames of
  // 4096 and 100 give 4096, a single frame of 10 gives 16.
  std::uint32_t block = 16;
  for (const ConstantFrame& frame : frames) block = std::max(block, frame.block);
  out.put(block, 16);
  out.put(block, 16);
  out.put(0, 24);  // frame sizes unknown
  out.put(0, 24);
  // Rate (20 bits), channels - 1 (3), bits - 1 (5) and total samples (36) add to 64 bits, so the
  // MD5 starts byte-aligned at 4 + 4 + 18 = 26, the value of kStreaminfoMd5Offset.
  out.put(streaminfo_rate, 20);
  out.put(channels - 1, 3);
  out.put(15, 5);  // 16 bits per sample
  out.put(total_samples, 36);
  for (const unsigned char byte : md5) out.put(byte, 8);
  Bytes flac = std::move(out.bytes());
  for (const ConstantFrame& frame : frames) {
    // Frame numbers and sizes are written as given, gaps or repeats included; every frame uses the
    // same channel count.
    const Bytes bytes = constant_frame(frame, channels);
    flac.insert(flac.end(), bytes.begin(), bytes.end());
  }
  return flac;
}

std::vector<ConstantFrame> silent_frames(std::uint64_t total_samples, std::uint32_t block) {
  std::vector<ConstantFrame> frames;
  // 10000 samples in blocks of 4096 give frames of 4096, 4096 and 1808 numbered 0, 1, 2; zero
  // total samples give no frames.
  for (std::uint64_t start = 0; start < total_samples; start += block) {
    const auto size =
        static_cast<std::uint32_t>(std::min<std::uint64_t>(block, total_samples - start));
    // frames.size() before the push is this frame's index and so its number.
    frames.push_back({frames.size(), size, 0});
  }
  return frames;
}

std::size_t flac_audio_offset(const Bytes& flac) {
  // Skips "fLaC"; each metadata block header is one flag/type byte whose top bit marks the last
  // block, then a 24-bit big-endian length.
  std::size_t at = 4;
  for (;;) {
    // at() throws std::out_of_range if the bytes end before a block header.
    const bool last = (flac.at(at) & 0x80) != 0;
    const std::size_t length = (std::size_t{flac.at(at + 1)} << 16) |
                               (std::size_t{flac.at(at + 2)} << 8) | flac.at(at + 3);
    at += 4 + length;
    // For a stream from constant_flac this is 4 + 4 + 34 = 42.
    if (last) return at;
  }
}

std::vector<std::int16_t> test_signal(std::size_t frames, unsigned channels, unsigned sample_rate) {
  std::vector<std::int16_t> out(frames * channels);
  // Fixed seed, so the output depends only on the arguments.
  std::uint32_t noise = 12345;
  const double pi = 3.141592653589793;
  for (std::size_t i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / sample_rate;
    // A melody that changes every quarter second, so the fingerprint has something to follow.
    const double note = 220.0 * std::pow(2.0, static_cast<double>((i * 4 / sample_rate) % 12) / 12);
    for (unsigned c = 0; c < channels; ++c) {
      // The generator advances once per channel of each frame, so each channel gets its own noise.
      noise = noise * 1664525U + 1013904223U;
      // The top 16 bits of the state scaled into [-0.5, 0.5), then to within ±0.025.
      const double n = (static_cast<double>(noise >> 16) / 65536.0 - 0.5) * 0.05;
      // The peak is at most 0.4 + 0.2 + 0.025 = 0.625, so v * 32767 fits int16; the `+ c` phase
      // makes each channel's third harmonic differ.
      const double v =
          0.4 * std::sin(2 * pi * note * t) + 0.2 * std::sin(2 * pi * 3 * note * t + c) + n;
      out[i * channels + c] = static_cast<std::int16_t>(std::lround(v * 32767.0));
    }
  }
  return out;
}

Bytes read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Result<std::vector<std::int32_t>> decode_flac(const std::string& path) {
  auto decoder = FlacDecoder::open(path);
  if (!decoder) return decoder.failure();
  std::vector<std::int32_t> all;
  // Scratch buffer reused by every read; only its first *got values are new.
  std::vector<std::int32_t> block(1000);
  for (;;) {
    const auto got = decoder->read(block);
    if (!got) return got.failure();
    // A read of zero ends the stream; a failure returns at once and drops what was gathered.
    if (*got == 0) return all;
    all.insert(all.end(), block.begin(), block.begin() + static_cast<std::ptrdiff_t>(*got));
  }
}

}  // namespace lumoq::testing

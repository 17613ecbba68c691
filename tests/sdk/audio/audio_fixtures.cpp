#include "audio_fixtures.hpp"

#include <FLAC/stream_encoder.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <bit>
#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>

namespace lumoq::testing {

namespace {

void put16(Bytes& out, std::uint16_t v) {
  out.push_back(static_cast<unsigned char>(v));
  out.push_back(static_cast<unsigned char>(v >> 8));
}

void put32(Bytes& out, std::uint32_t v) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<unsigned char>(v >> shift));
}

}  // namespace

Bytes fmt_body(const FmtFields& fmt) {
  Bytes out;
  const std::uint16_t block_align = static_cast<std::uint16_t>(fmt.channels * (fmt.bits / 8));
  put16(out, fmt.extensible ? 0xFFFE : fmt.tag);
  put16(out, fmt.channels);
  put32(out, fmt.sample_rate);
  put32(out, fmt.sample_rate * block_align);
  put16(out, block_align);
  put16(out, fmt.bits);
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
  put32(out, declared < 0 ? static_cast<std::uint32_t>(body.size())
                          : static_cast<std::uint32_t>(declared));
  out.insert(out.end(), body.begin(), body.end());
  if (body.size() % 2 == 1) out.push_back(0);
  return out;
}

Bytes riff(const std::vector<Bytes>& chunks) {
  Bytes body = {'W', 'A', 'V', 'E'};
  for (const Bytes& c : chunks) body.insert(body.end(), c.begin(), c.end());
  Bytes out = {'R', 'I', 'F', 'F'};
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
  for (const float s : samples) put32(out, std::bit_cast<std::uint32_t>(s));
  return out;
}

void write_flac(const std::string& path, const std::vector<std::int32_t>& samples,
                unsigned channels, unsigned bits, unsigned sample_rate) {
  const std::unique_ptr<FLAC__StreamEncoder, void (*)(FLAC__StreamEncoder*)> encoder(
      FLAC__stream_encoder_new(), FLAC__stream_encoder_delete);
  ASSERT_TRUE(encoder);
  FLAC__stream_encoder_set_channels(encoder.get(), channels);
  FLAC__stream_encoder_set_bits_per_sample(encoder.get(), bits);
  FLAC__stream_encoder_set_sample_rate(encoder.get(), sample_rate);
  FLAC__stream_encoder_set_compression_level(encoder.get(), 5);
  FLAC__stream_encoder_set_blocksize(encoder.get(), 4096);
  ASSERT_EQ(FLAC__stream_encoder_init_file(encoder.get(), path.c_str(), nullptr, nullptr),
            FLAC__STREAM_ENCODER_INIT_STATUS_OK);
  const auto frames = static_cast<unsigned>(samples.size() / channels);
  if (frames > 0) {
    ASSERT_TRUE(FLAC__stream_encoder_process_interleaved(encoder.get(), samples.data(), frames));
  }
  ASSERT_TRUE(FLAC__stream_encoder_finish(encoder.get()));
}

std::vector<std::int16_t> test_signal(std::size_t frames, unsigned channels, unsigned sample_rate) {
  std::vector<std::int16_t> out(frames * channels);
  std::uint32_t noise = 12345;
  const double pi = 3.141592653589793;
  for (std::size_t i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / sample_rate;
    // A melody that changes every quarter second, so the fingerprint has something to follow.
    const double note = 220.0 * std::pow(2.0, static_cast<double>((i * 4 / sample_rate) % 12) / 12);
    for (unsigned c = 0; c < channels; ++c) {
      noise = noise * 1664525U + 1013904223U;
      const double n = (static_cast<double>(noise >> 16) / 65536.0 - 0.5) * 0.05;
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

}  // namespace lumoq::testing

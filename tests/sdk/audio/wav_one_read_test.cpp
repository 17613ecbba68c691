// analyse_file reads a WAV file once for its three results, and each must be what its own step
// gives: the SHA-256 of the bytes, audio_content_hash, and the fingerprint of the decoded mono
// mix. The layouts include sample groups that do not divide the read blocks, chunks before and
// after the data, fmt after the data, and files longer than the blocks the reader keeps, so that
// every block is filled more than once.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio_fixtures.hpp"
#include "lumoq/analysis.hpp"
#include "lumoq/audio.hpp"
#include "lumoq/audio_hash.hpp"
#include "lumoq/fingerprint.hpp"
#include "lumoq/sha256.hpp"

namespace lumoq {
namespace {

using testing::Bytes;
using testing::FmtFields;
using testing::TempDir;

std::vector<std::int32_t> widened(const std::vector<std::int16_t>& samples, int factor) {
  std::vector<std::int32_t> out;
  out.reserve(samples.size());
  for (const std::int16_t s : samples) out.push_back(s * factor);
  return out;
}

std::vector<float> as_floats(const std::vector<std::int16_t>& samples) {
  std::vector<float> out;
  out.reserve(samples.size());
  for (const std::int16_t s : samples) out.push_back(static_cast<float>(s) / 32768.0F);
  return out;
}

std::vector<std::uint8_t> as_bytes(const std::vector<std::int16_t>& samples) {
  std::vector<std::uint8_t> out;
  out.reserve(samples.size());
  for (const std::int16_t s : samples) out.push_back(static_cast<std::uint8_t>((s >> 8) + 128));
  return out;
}

// The record that the steps give one by one.
FileReport by_the_steps(const std::string& path, const Bytes& bytes) {
  FileReport report;
  Sha256 sha;
  sha.update(bytes);
  report.file_sha256 = sha.finish_hex();
  const auto hash = audio_content_hash(path);
  EXPECT_TRUE(hash.ok()) << hash.error();
  if (hash) report.audio_sha256 = **hash;
  const auto decoded = decode_audio(path, AudioFormat::wav);
  EXPECT_TRUE(decoded.ok()) << decoded.error();
  if (!decoded) return report;
  const MonoSamples mono = mix_to_mono(*decoded);
  const Fingerprint words = fingerprint_samples(mono, decoded->sample_rate);
  if (words.size() >= MIN_TEXT_WORDS) {
    report.fingerprint = fingerprint_text(words);
    report.iscc = iscc_audio_code(words);
  }
  report.seconds = static_cast<double>(mono.size()) / static_cast<double>(decoded->sample_rate);
  return report;
}

TEST(WavOneRead, EveryFieldIsThatOfItsOwnStep) {
  const TempDir dir;
  const auto stereo = testing::test_signal(50 * 44100, 2, 44100);  // 8.8 MB of data
  const auto three = testing::test_signal(7 * 48000, 3, 48000);
  const auto mono = testing::test_signal(7 * 22050, 1, 22050);
  const auto slow = testing::test_signal(7 * 11025, 1, 11025);
  const Bytes list = testing::chunk("LIST", Bytes(37, 'x'));
  struct Case {
    const char* name;
    Bytes bytes;
  };
  const Case cases[] = {
      {"long16.wav", testing::wav_file({testing::kTagPcm, 2, 44100, 16}, testing::pcm16(stereo))},
      {"tail24.wav",
       testing::riff({list, testing::chunk("fmt ", testing::fmt_body({1, 3, 48000, 24})),
                      testing::chunk("data", testing::pcm24(widened(three, 256))), list})},
      {"fmt-last8.wav",
       testing::riff({testing::chunk("data", testing::pcm8(as_bytes(mono))),
                      testing::chunk("fmt ", testing::fmt_body({testing::kTagPcm, 1, 22050, 8}))})},
      {"float.wav",
       testing::wav_file({testing::kTagFloat, 1, 11025, 32}, testing::float32(as_floats(slow)))},
      {"wide32.wav", testing::wav_file({testing::kTagPcm, 3, 48000, 32, true},
                                       testing::pcm32(widened(three, 65536)))},
  };
  for (const Case& c : cases) {
    const std::string path = dir.write(c.name, c.bytes);
    const auto report = analyse_file(path);
    ASSERT_TRUE(report.ok()) << c.name << ": " << report.error();
    const FileReport expected = by_the_steps(path, c.bytes);
    EXPECT_EQ(report->file_sha256, expected.file_sha256) << c.name;
    EXPECT_EQ(report->audio_sha256, expected.audio_sha256) << c.name;
    ASSERT_TRUE(expected.fingerprint) << c.name;
    EXPECT_EQ(report->fingerprint, expected.fingerprint) << c.name;
    EXPECT_EQ(report->iscc, expected.iscc) << c.name;
    EXPECT_EQ(report->seconds, expected.seconds) << c.name;
  }
}

// Data that ends early is found only once the reader reaches the end, past many blocks; the
// decoder's own text comes out, as when it reads the file by itself.
TEST(WavOneRead, DataCutShortFarIntoTheFileIsTheDecodersFailure) {
  const TempDir dir;
  const Bytes samples = testing::pcm16(testing::test_signal(30 * 44100, 2, 44100));
  const auto declared = static_cast<long long>(samples.size()) + 4000;
  const std::string path = dir.write(
      "cut.wav", testing::riff({testing::chunk("fmt ", testing::fmt_body({1, 2, 44100, 16})),
                                testing::chunk("data", samples, declared)}));
  const auto report = analyse_file(path);
  ASSERT_FALSE(report.ok());
  EXPECT_EQ(report.error(), "damaged WAV: the data ends after " + std::to_string(samples.size()) +
                                " of its " + std::to_string(declared) + " bytes");
}

}  // namespace
}  // namespace lumoq

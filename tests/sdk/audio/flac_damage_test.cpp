// FLAC streams that contradict their STREAMINFO: another sample rate in the frames, more samples
// than declared, audio that does not match the MD5 signature. Each fails as damaged, in the file
// analysis and in the audio hash alike; what STREAMINFO leaves open (no count, no signature) is
// still accepted.

#include <gtest/gtest.h>

#include <string>

#include "audio_fixtures.hpp"
#include "lumoq/analysis.hpp"
#include "lumoq/audio_hash.hpp"

namespace lumoq {
namespace {

using testing::Bytes;
using testing::ConstantFrame;
using testing::TempDir;

Bytes encoded_flac(const TempDir& dir) {
  const auto signal = testing::test_signal(20000, 2, 44100);
  const std::string path = dir.path("encoded.flac");
  testing::write_flac(path, std::vector<std::int32_t>(signal.begin(), signal.end()), 2, 16, 44100);
  return testing::read_bytes(path);
}

Bytes with_md5(Bytes flac, unsigned char first_byte, bool zero) {
  for (std::size_t i = 0; i < 16; ++i) {
    unsigned char& byte = flac[testing::kStreaminfoMd5Offset + i];
    byte = zero ? 0 : byte;
  }
  flac[testing::kStreaminfoMd5Offset] ^= first_byte;
  return flac;
}

TEST(FlacDamage, StreamsThatContradictTheirHeaderFail) {
  const TempDir dir;
  const std::vector<ConstantFrame> twice = {{0, 4000, 700}, {0, 4000, 700}};
  struct Case {
    const char* name;
    Bytes flac;
    std::string error;
  };
  const Case cases[] = {
      {"rate", testing::constant_flac(1, 2, 44100, testing::silent_frames(44100, 4410)),
       "damaged FLAC: a frame's sample rate (44100 Hz) differs from the stream's (1 Hz)"},
      {"duplicate", testing::constant_flac(44100, 1, 4000, twice),
       "damaged FLAC: the stream holds more than its 4000 samples per channel"},
      {"md5", with_md5(encoded_flac(dir), 0x01, false),
       "damaged FLAC: the decoded audio does not match the stream's MD5 signature"},
  };
  for (const Case& c : cases) {
    const std::string path = dir.write(std::string(c.name) + ".flac", c.flac);
    const auto report = analyse_file(path);
    ASSERT_FALSE(report.ok()) << c.name;
    EXPECT_EQ(report.error(), c.error);
    const auto hash = audio_content_hash(path);
    ASSERT_FALSE(hash.ok()) << c.name;
    EXPECT_EQ(hash.error(), c.error);
  }
}

// libFLAC answers an APPLICATION block too short for its identifier by asking for nearly 4 GiB;
// a file of 60 bytes is not out of memory but unreadable.
TEST(FlacDamage, AnAbsurdMetadataBlockIsNoFlacFileWeCanRead) {
  const TempDir dir;
  Bytes flac = testing::constant_flac(44100, 1, 4000, {{0, 4000, 1}});
  flac[4] &= 0x7F;                            // STREAMINFO is no longer the last block
  const Bytes application = {0x82, 0, 0, 0};  // the last block: APPLICATION, 0 bytes long
  flac.insert(flac.begin() + 42, application.begin(), application.end());
  const auto report = analyse_file(dir.write("app.flac", flac));
  ASSERT_FALSE(report.ok());
  EXPECT_EQ(report.error(),
            "not a FLAC file we can read: the stream asks for more memory than a FLAC stream can "
            "need");
}

TEST(FlacDamage, WhatTheHeaderLeavesOpenIsAccepted) {
  const TempDir dir;
  const std::vector<ConstantFrame> twice = {{0, 4000, 700}, {0, 4000, 700}};
  struct Case {
    const char* name;
    Bytes flac;
    double seconds;
  };
  const Case cases[] = {
      {"uncounted", testing::constant_flac(44100, 1, 0, twice), 8000.0 / 44100.0},
      {"unsigned", with_md5(encoded_flac(dir), 0, true), 20000.0 / 44100.0},
      {"signed", encoded_flac(dir), 20000.0 / 44100.0},
      {"counted", testing::constant_flac(44100, 2, 10000, {{0, 6000, 5}, {1, 4000, -5}}),
       10000.0 / 44100.0},
  };
  for (const Case& c : cases) {
    const auto report = analyse_file(dir.write(std::string(c.name) + ".flac", c.flac));
    ASSERT_TRUE(report.ok()) << c.name << ": " << report.error();
    EXPECT_EQ(report->seconds, c.seconds) << c.name;
    EXPECT_TRUE(report->audio_sha256) << c.name;
  }
}

}  // namespace
}  // namespace lumoq

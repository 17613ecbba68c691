/*
 * Checks WavReader: open parses the RIFF/WAVE header and its fmt and data chunks and refuses bad
 * headers with exact texts. read then delivers samples as 32-bit integers or floats into
 * caller-sized blocks and reports truncated data or unsupported widths at the first sample it
 * cannot give. Each test writes bytes built by the fixtures into a TempDir, opens them and
 * compares header fields, samples or error text. read returns the number of samples delivered, and
 * 0 at the end.
 */
#include "lumoq/wav_reader.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "audio_fixtures.hpp"

namespace lumoq {
namespace {

using testing::Bytes;
using testing::chunk;
using testing::FmtFields;
using testing::riff;
using testing::TempDir;

// Drains a reader until read returns 0 or fails. A failure is recorded as a test failure and
// returns what was read so far. Only the first *got entries are appended, since the last block may
// be partial.
std::vector<std::int32_t> read_all_integers(WavReader& reader) {
  std::vector<std::int32_t> all;
  std::vector<std::int32_t> block(3);  // small blocks cross every buffer boundary
  for (;;) {
    const auto got = reader.read(block);
    EXPECT_TRUE(got.ok()) << got.error();
    if (!got || *got == 0) return all;
    all.insert(all.end(), block.begin(), block.begin() + static_cast<std::ptrdiff_t>(*got));
  }
}

// Always writes to the one name x.wav, replacing the previous file.
Result<WavReader> open_bytes(const TempDir& dir, const Bytes& bytes) {
  return WavReader::open(dir.write("x.wav", bytes));
}

struct IntegerCase {
  const char* name;
  FmtFields fmt;
  Bytes data;
  std::vector<std::int32_t> expected;
};

TEST(WavReader, DeliversIntegerSamplesOfEveryWidth) {
  // 8-bit PCM is unsigned, so bytes 0, 128 and 255 come out as -128, 0 and 127. Wider widths are
  // signed and keep their extremes, with the 24-bit ones sign-extended into 32 bits.
  const std::vector<IntegerCase> cases = {
      {"8-bit mono", {testing::kTagPcm, 1, 8000, 8}, testing::pcm8({0, 128, 255}), {-128, 0, 127}},
      {"16-bit stereo",
       {testing::kTagPcm, 2, 44100, 16},
       testing::pcm16({-32768, 32767, 1, -1}),
       {-32768, 32767, 1, -1}},
      {"24-bit mono",
       {testing::kTagPcm, 1, 48000, 24},
       testing::pcm24({8388607, -8388608, -1, 5}),
       {8388607, -8388608, -1, 5}},
      {"32-bit stereo",
       {testing::kTagPcm, 2, 96000, 32},
       testing::pcm32({2147483647, -2147483647 - 1}),
       {2147483647, -2147483647 - 1}},
      {"extensible 16-bit",
       {testing::kTagPcm, 2, 44100, 16, true},
       testing::pcm16({7, -7}),
       {7, -7}},
  };
  const TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto reader = open_bytes(dir, testing::wav_file(c.fmt, c.data));
    ASSERT_TRUE(reader.ok()) << reader.error();
    EXPECT_EQ(reader->header().sample_rate, c.fmt.sample_rate);
    EXPECT_EQ(reader->header().channels, c.fmt.channels);
    EXPECT_EQ(reader->header().bits_per_sample, c.fmt.bits);
    // Plain and extensible PCM both report the integer format.
    EXPECT_EQ(reader->header().format, SampleFormat::integer);
    EXPECT_EQ(read_all_integers(*reader), c.expected);
  }
}

TEST(WavReader, DeliversFloatSamplesUnchanged) {
  // Infinity, NaN and negative zero are compared below by bit pattern, since NaN never equals
  // itself and -0.0 equals 0.0 by value.
  const std::vector<float> samples = {0.5F,
                                      -1.0F,
                                      3.0F,
                                      std::numeric_limits<float>::infinity(),
                                      std::numeric_limits<float>::quiet_NaN(),
                                      -0.0F};
  const TempDir dir;
  for (const bool extensible : {false, true}) {
    SCOPED_TRACE(extensible);
    const FmtFields fmt{testing::kTagFloat, 2, 44100, 32, extensible};
    auto reader = open_bytes(dir, testing::wav_file(fmt, testing::float32(samples)));
    ASSERT_TRUE(reader.ok()) << reader.error();
    EXPECT_EQ(reader->header().format, SampleFormat::floating);
    // A block of 16 takes all 6 samples in one read, so the read after it must return 0.
    std::vector<float> out(16);
    const auto got = reader->read(out);
    ASSERT_TRUE(got.ok());
    ASSERT_EQ(*got, samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i) {
      EXPECT_EQ(std::bit_cast<std::uint32_t>(out[i]), std::bit_cast<std::uint32_t>(samples[i]));
    }
    EXPECT_EQ(*reader->read(out), 0U);
  }
}

TEST(WavReader, SkipsUnknownAndOddSizedChunksInAnyOrder) {
  const FmtFields fmt{testing::kTagPcm, 1, 22050, 8};
  const Bytes data = testing::pcm8({1, 2, 3});  // odd size: a pad byte follows
  const Bytes odd = {'x', 'y', 'z'};
  // Data is placed after fmt, before fmt, and before a trailing chunk. The odd 3-byte chunks need
  // their pad byte skipped to reach the next chunk header.
  const std::vector<Bytes> layouts[] = {
      {chunk("LIST", odd), chunk("fmt ", testing::fmt_body(fmt)), chunk("junk", {}),
       chunk("data", data)},
      {chunk("data", data), chunk("odd ", odd), chunk("fmt ", testing::fmt_body(fmt))},
      {chunk("fmt ", testing::fmt_body(fmt)), chunk("data", data), chunk("LIST", odd)},
  };
  const TempDir dir;
  for (const auto& layout : layouts) {
    auto reader = open_bytes(dir, riff(layout));
    ASSERT_TRUE(reader.ok()) << reader.error();
    // 8-bit bytes 1, 2 and 3 minus 128 give -127, -126 and -125.
    EXPECT_EQ(read_all_integers(*reader), (std::vector<std::int32_t>{-127, -126, -125}));
  }
}

TEST(WavReader, DataShorterThanDeclaredFailsAtTheFirstMissingSample) {
  const FmtFields fmt{testing::kTagPcm, 2, 44100, 16};
  // The data chunk declares 400 bytes but holds 8, that is four 16-bit samples or two stereo
  // frames.
  Bytes file = riff(
      {chunk("fmt ", testing::fmt_body(fmt)), chunk("data", testing::pcm16({1, 2, 3, 4}), 400)});
  const TempDir dir;
  auto reader = open_bytes(dir, file);
  ASSERT_TRUE(reader.ok()) << reader.error();
  std::vector<std::int32_t> block(1000);
  // A block of 1000 asks past the 8 bytes held, so the read fails and does not return the 4
  // samples present.
  const auto got = reader->read(block);
  ASSERT_FALSE(got.ok());
  EXPECT_EQ(got.error(), "the data ends after 8 of its 400 bytes");
}

TEST(WavReader, RefusesBadHeadersAtOpen) {
  struct Case {
    const char* name;
    Bytes file;
    const char* description;
  };
  const FmtFields stereo16{testing::kTagPcm, 2, 44100, 16};
  // The odd count case has 3 samples in 2 channels: 6 bytes, no multiple of the 4-byte stereo
  // frame.
  const std::vector<Case> cases = {
      {"text", Bytes{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!', '\n'},
       "the file does not start with a RIFF/WAVE header"},
      {"empty", Bytes{}, "the file does not start with a RIFF/WAVE header"},
      {"odd stereo sample count", testing::wav_file(stereo16, testing::pcm16({1, 2, 3})),
       "the data chunk's 6 bytes are not a whole number of 2-channel frames"},
      {"no data", riff({chunk("fmt ", testing::fmt_body(stereo16))}), "no data chunk"},
      {"no fmt", riff({chunk("data", testing::pcm16({1, 2}))}), "no fmt chunk"},
      {"64-bit float", testing::wav_file({testing::kTagFloat, 1, 44100, 64}, Bytes(8)),
       "float samples of 64 bits are not supported"},
      {"12-bit", testing::wav_file({testing::kTagPcm, 1, 44100, 12}, Bytes(2)),
       "unsupported sample width of 12 bits"},
      {"ADPCM", testing::wav_file({2, 1, 44100, 16}, Bytes(2)),
       "unsupported sample encoding (format tag 0x0002)"},
      {"no channels", testing::wav_file({testing::kTagPcm, 0, 44100, 16}, Bytes{}),
       "the header declares no channels"},
  };
  const TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto reader = open_bytes(dir, c.file);
    ASSERT_FALSE(reader.ok());
    EXPECT_EQ(reader.error(), c.description);
  }
  // A path that does not exist gives the OS error text without any prefix.
  const auto missing = WavReader::open(dir.path("missing.wav"));
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error(), "No such file or directory (os error 2)");
}

TEST(WavReader, IntegersWiderThan32BitsFailAtTheFirstSample) {
  const TempDir dir;
  // A 64-bit integer header opens, and the refusal comes only at the first read that has samples.
  auto reader = open_bytes(dir, testing::wav_file({testing::kTagPcm, 1, 44100, 64}, Bytes(16)));
  ASSERT_TRUE(reader.ok()) << reader.error();
  std::vector<std::int32_t> block(4);
  const auto got = reader->read(block);
  ASSERT_FALSE(got.ok());
  EXPECT_EQ(got.error(), "integer samples wider than 32 bits are not supported");

  // Without samples there is nothing to refuse.
  auto empty = open_bytes(dir, testing::wav_file({testing::kTagPcm, 1, 44100, 64}, Bytes{}));
  ASSERT_TRUE(empty.ok());
  // With no data the first read returns 0 and does not give the width error.
  EXPECT_EQ(*empty->read(block), 0U);
}

}  // namespace
}  // namespace lumoq

/*
 * Checks the audio content hash from the bottom up: how one integer or float sample becomes a
 * 32-bit hash value, that the block conversion agrees with the single-sample one, the exact bytes
 * AudioHasher feeds to SHA-256, and that audio_content_hash gives one hash for the same audio in
 * any of its encodings. Files are written into a TempDir with the WAV and FLAC fixture builders.
 * Further cases pin down empty audio, names that are not hashed at all, and the error texts for
 * cut or unreadable files.
 */
#include "lumoq/audio_hash.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "audio_fixtures.hpp"

namespace lumoq {
namespace {

using testing::TempDir;

TEST(AudioHashValue, ShiftsIntegersToTheTop) {
  struct Case {
    std::int32_t sample;
    unsigned bits;
    std::int32_t expected;
  };
  // Integers move to the top of 32 bits by a left shift of 32 - bits: 1 at 16 bits becomes 1 << 16
  // = 65536 and 127 at 8 bits becomes 127 << 24.
  const Case cases[] = {
      {1, 16, 65536},
      {-1, 16, -65536},
      {-32768, 16, -2147483647 - 1},
      {32767, 16, 2147418112},
      {-128, 8, -2147483647 - 1},
      {0, 8, 0},
      {127, 8, 127 << 24},
      {8388607, 24, 8388607 * 256},
      {2147483647, 32, 2147483647},
      {-5, 32, -5},
      {2147483647, 40, 2147483647},  // no shift beyond 32 bits
  };
  for (const Case& c : cases) {
    EXPECT_EQ(integer_hash_value(c.sample, c.bits), c.expected) << c.sample << "/" << c.bits;
  }
}

TEST(AudioHashValue, BlocksGiveTheValuesOfSingleSamplesAtEveryWidth) {
  // Out-of-range samples too, such as a damaged stream might hold: they clamp, as one at a time.
  constexpr std::int32_t lowest = std::numeric_limits<std::int32_t>::min();
  constexpr std::int32_t highest = std::numeric_limits<std::int32_t>::max();
  std::vector<std::int32_t> samples = {0,      1,       -1,       127,    -128,
                                       128,    -129,    32767,    -32768, 32768,
                                       -32769, 8388607, -8388608, lowest, highest};
  // Adds 15 values from -70000 to 69622 in steps of 9973, crossing the 16-bit limits from both
  // sides.
  for (std::int32_t s = -70000; s <= 70000; s += 9973) samples.push_back(s);
  // Widths 0 to 40 cover narrow widths where most samples are out of range, the unshifted 32-bit
  // case and widths beyond it.
  for (unsigned bits = 0; bits <= 40; ++bits) {
    // A fresh copy per width, since to_integer_hash_values rewrites the block in place.
    std::vector<std::int32_t> block = samples;
    to_integer_hash_values(block, bits);
    for (std::size_t i = 0; i < samples.size(); ++i) {
      ASSERT_EQ(block[i], integer_hash_value(samples[i], bits)) << samples[i] << "/" << bits;
    }
  }
}

TEST(AudioHashValue, ScalesFloatsRoundingHalvesAwayFromZero) {
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    float sample;
    std::int32_t expected;
  };
  // Floats scale by 2^31, then round and clamp: 0.5 gives 2^30, 2^-32 gives 0.5 which rounds away
  // to 1, 3 * 2^-32 gives 1.5 and rounds to 2, and 1.0 would be 2^31, one past the int32 maximum,
  // so it clamps; NaN maps to 0.
  const Case cases[] = {
      {1.0F, 2147483647},
      {-1.0F, -2147483647 - 1},
      {0.5F, 1073741824},
      {std::ldexp(1.0F, -32), 1},
      {-std::ldexp(1.0F, -32), -1},
      {std::ldexp(3.0F, -32), 2},    // 1.5
      {-std::ldexp(3.0F, -32), -2},  // -1.5
      {std::ldexp(1.0F, -33), 0},    // 0.25
      {std::numeric_limits<float>::quiet_NaN(), 0},
      {inf, 2147483647},
      {-inf, -2147483647 - 1},
      {3.0F, 2147483647},
      {-3.0F, -2147483647 - 1},
  };
  for (const Case& c : cases) EXPECT_EQ(float_hash_value(c.sample), c.expected) << c.sample;
}

// SHA-256 hex of raw bytes, the reference the hasher's output is compared with.
std::string hash_of_bytes(const testing::Bytes& bytes) {
  Sha256 sha;
  sha.update(bytes);
  return sha.finish_hex();
}

TEST(AudioHasher, FeedsTheHeaderLineThenLittleEndianValues) {
  // With no samples only the header line is hashed; the same hex is expected below for the empty
  // stereo 44100 Hz WAV.
  EXPECT_EQ(AudioHasher(44100, 2).finish(),
            "458f3e63d06f20cb038d1cd6b0b89603a6b69c3c7f32f09d13169716e7904cec");
  AudioHasher hasher(8000, 1);
  // One value through the single-sample add and two through the span overload, each fed as four
  // little-endian bytes after the header line.
  hasher.add(65536);
  const std::int32_t more[] = {-2147483647 - 1, 1};
  hasher.add(more);
  const std::string line = "lumoq-audio-1 8000 1\n";
  testing::Bytes expected(line.begin(), line.end());
  // 65536 is 00 00 01 00, the int32 minimum is 00 00 00 80 and 1 is 01 00 00 00.
  for (const unsigned char b :
       {0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x80, 0x01, 0x00, 0x00, 0x00}) {
    expected.push_back(b);
  }
  EXPECT_EQ(std::move(hasher).finish(), hash_of_bytes(expected));
}

TEST(AudioContentHash, SameAudioHashesAlikeAcrossEncodings) {
  const TempDir dir;
  const auto signal = testing::test_signal(30000, 2, 44100);
  std::vector<float> as_float(signal.size());
  // Dividing by 32768 makes each float hash as s * 2^31 / 2^15 = s * 65536, the value a 16-bit
  // integer gets from its shift; 1000 becomes 65536000 both ways.
  for (std::size_t i = 0; i < signal.size(); ++i) as_float[i] = signal[i] / 32768.0F;
  const std::string wav16 = dir.write(
      "a.wav", testing::wav_file({testing::kTagPcm, 2, 44100, 16}, testing::pcm16(signal)));
  const std::string wav_float = dir.write(
      "b.WAVE", testing::wav_file({testing::kTagFloat, 2, 44100, 32}, testing::float32(as_float)));
  const std::string flac = dir.path("c.flac");
  testing::write_flac(flac, std::vector<std::int32_t>(signal.begin(), signal.end()), 2, 16, 44100);
  // Wider integers hash alike when they hold the same values at the top of their bits.
  std::vector<std::int32_t> as24(signal.begin(), signal.end());
  std::vector<std::int32_t> as32(signal.begin(), signal.end());
  // s * 256 at 24 bits is shifted by 8 and s * 65536 at 32 bits by 0, so both reach s * 65536 like
  // the 16-bit files.
  for (auto& s : as24) s *= 256;
  for (auto& s : as32) s *= 65536;
  const std::string flac24 = dir.path("e.flac");
  testing::write_flac(flac24, as24, 2, 24, 44100);
  const std::string wav32 =
      dir.write("f.wav", testing::wav_file({testing::kTagPcm, 2, 44100, 32}, testing::pcm32(as32)));
  // The same samples as mono: the header line differs.
  const std::string mono = dir.write(
      "d.wav", testing::wav_file({testing::kTagPcm, 1, 44100, 16}, testing::pcm16(signal)));

  const auto h16 = audio_content_hash(wav16);
  const auto hf = audio_content_hash(wav_float);
  const auto hflac = audio_content_hash(flac);
  const auto hmono = audio_content_hash(mono);
  const auto h24 = audio_content_hash(flac24);
  const auto h32 = audio_content_hash(wav32);
  // Each result must succeed and hold a hash; ** unwraps the Result and then the optional.
  for (const auto* h : {&h16, &hf, &hflac, &hmono, &h24, &h32}) {
    ASSERT_TRUE(h->ok()) << h->error();
    ASSERT_TRUE(h->value().has_value());
  }
  EXPECT_EQ(**h16, **hf);
  EXPECT_EQ(**h16, **hflac);
  EXPECT_EQ(**h16, **h24);
  EXPECT_EQ(**h16, **h32);
  EXPECT_NE(**h16, **hmono);
  // 64 hex digits: the 256-bit SHA-256.
  EXPECT_EQ((**h16).size(), 64U);
}

TEST(AudioContentHash, EmptyWavHashesTheHeaderLineAlone) {
  const TempDir dir;
  const auto stereo = audio_content_hash(
      dir.write("e.wav", testing::wav_file({testing::kTagPcm, 2, 44100, 16}, {})));
  ASSERT_TRUE(stereo.ok()) << stereo.error();
  EXPECT_EQ(**stereo, "458f3e63d06f20cb038d1cd6b0b89603a6b69c3c7f32f09d13169716e7904cec");
  const auto rate0 =
      audio_content_hash(dir.write("z.wav", testing::wav_file({testing::kTagPcm, 1, 0, 16}, {})));
  ASSERT_TRUE(rate0.ok()) << rate0.error();
  EXPECT_EQ(**rate0, "6f59f1901c5bd6f5bbc361ecbc363d7415b3b654c9a7dd6765e3b14c86810292");
}

TEST(AudioContentHash, OtherNamesGiveNothingWithoutTouchingTheFile) {
  const TempDir dir;
  // None of these files exist, so an ok empty result shows the name alone was judged: no
  // extension, an empty one, a name that is only ".wav", and a last extension other than wav.
  for (const char* name : {"missing.mp3", "missing", "missing.", ".wav", "x.wav.mp3"}) {
    const auto result = audio_content_hash(dir.path(name));
    ASSERT_TRUE(result.ok()) << name << ": " << result.error();
    EXPECT_FALSE(result->has_value()) << name;
  }
}

TEST(AudioContentHash, FailsInsteadOfHashingAPartialStream) {
  const TempDir dir;
  const auto short_wav = audio_content_hash(
      dir.write("s.wav", testing::riff({testing::chunk("fmt ", testing::fmt_body({})),
                                        testing::chunk("data", testing::pcm16({1, 2, 3}), 10)})));
  ASSERT_FALSE(short_wav.ok());
  EXPECT_EQ(short_wav.error(), "damaged WAV: the data ends after 6 of its 10 bytes");

  const std::string flac = dir.path("cut.flac");
  const auto signal = testing::test_signal(20000, 1, 44100);
  testing::write_flac(flac, std::vector<std::int32_t>(signal.begin(), signal.end()), 1, 16, 44100);
  // Dropping the last 100 bytes cuts into the audio frames, so decoding fails partway instead of
  // hashing what was read.
  std::filesystem::resize_file(flac, std::filesystem::file_size(flac) - 100);
  const auto cut = audio_content_hash(flac);
  ASSERT_FALSE(cut.ok());
  EXPECT_TRUE(cut.error().starts_with("damaged FLAC: ")) << cut.error();

  const auto text = audio_content_hash(dir.write("t.wav", "text"));
  EXPECT_EQ(text.error(),
            "not a WAV file we can read: the file does not start with a RIFF/WAVE header");
}

}  // namespace
}  // namespace lumoq

// The integer-to-float rule, decode_audio's error texts, and the mono mix.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>

#include "audio_fixtures.hpp"
#include "lumoq/audio.hpp"

namespace lumoq {
namespace {

using testing::TempDir;

// Copies into std::vector so results compare against vector literals.
std::vector<float> as_vector(const MonoSamples& samples) {
  return std::vector<float>(samples.begin(), samples.end());
}

TEST(IntegerSampleToFloat, ScalesByAnExactPowerOfTwo) {
  struct Case {
    std::int32_t sample;
    unsigned bits;
    float expected;
  };
  // Each case is sample / 2^(bits - 1): 127 / 128 = 0.9921875; at 32 bits floats near 2^31 are 128
  // apart, so 2^31 - 1 and the tie 2^31 - 64 both round to 2^31 and give exactly 1.0.
  const Case cases[] = {
      {-128, 8, -1.0F},
      {0, 8, 0.0F},
      {127, 8, 0.9921875F},
      {-32768, 16, -1.0F},
      {32767, 16, 32767.0F / 32768.0F},
      {8388607, 24, 8388607.0F / 8388608.0F},
      {2147483647, 32, 1.0F},
      {2147483584, 32, 1.0F},
      {-2147483647 - 1, 32, -1.0F},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(integer_sample_to_float(c.sample, c.bits), c.expected) << c.sample << "/" << c.bits;
  }
  // 2^31 - 65 lies below the tie and rounds down to 2^31 - 128, just under 1.
  EXPECT_LT(integer_sample_to_float(2147483583, 32), 1.0F);
}

TEST(DecodeAudio, DecodesWavAndFlacAlike) {
  const TempDir dir;
  const auto signal = testing::test_signal(5000, 2, 44100);
  const std::string wav = dir.write(
      "a.wav", testing::wav_file({testing::kTagPcm, 2, 44100, 16}, testing::pcm16(signal)));
  const std::string flac = dir.path("a.flac");
  testing::write_flac(flac, std::vector<std::int32_t>(signal.begin(), signal.end()), 2, 16, 44100);
  const auto from_wav = decode_audio(wav, AudioFormat::wav);
  const auto from_flac = decode_audio(flac, AudioFormat::flac);
  ASSERT_TRUE(from_wav.ok()) << from_wav.error();
  ASSERT_TRUE(from_flac.ok()) << from_flac.error();
  // Both decoders must give identical floats; sample 3 is checked as the integer divided by 32768.
  EXPECT_EQ(from_wav->samples, from_flac->samples);
  EXPECT_EQ(from_wav->sample_rate, 44100U);
  EXPECT_EQ(from_wav->channels, 2U);
  ASSERT_EQ(from_wav->samples.size(), signal.size());
  EXPECT_EQ(from_wav->samples[3], static_cast<float>(signal[3]) / 32768.0F);
}

TEST(DecodeAudio, WordsItsFailures) {
  const TempDir dir;
  // A text file gets the header message; below, a 2-byte data chunk declaring 100 gives the counts
  // 2 and 100.
  const auto text = decode_audio(dir.write("t.wav", "hello"), AudioFormat::wav);
  EXPECT_EQ(text.error(),
            "not a WAV file we can read: the file does not start with a RIFF/WAVE header");
  const auto short_data = decode_audio(
      dir.write("s.wav", testing::riff({testing::chunk("fmt ", testing::fmt_body({})),
                                        testing::chunk("data", testing::pcm16({1}), 100)})),
      AudioFormat::wav);
  EXPECT_EQ(short_data.error(), "damaged WAV: the data ends after 2 of its 100 bytes");
  // An empty .flac file has no stream header at all.
  const auto not_flac = decode_audio(dir.write("n.flac", ""), AudioFormat::flac);
  EXPECT_EQ(not_flac.error(), "not a FLAC file we can read: no FLAC stream header");
  const std::string cut = dir.path("c.flac");
  // 9000 samples of a constant 5 with only the final byte cut off still fail as damaged.
  testing::write_flac(cut, std::vector<std::int32_t>(9000, 5), 1, 16, 44100);
  std::filesystem::resize_file(cut, std::filesystem::file_size(cut) - 1);
  const auto damaged = decode_audio(cut, AudioFormat::flac);
  EXPECT_TRUE(damaged.error().starts_with("damaged FLAC: ")) << damaged.error();
}

TEST(MixToMono, AddsInFloatThenDivides) {
  const float tiny = std::ldexp(1.0F, -24);
  // Pairs average in float: 1 + 2^-24 is a tie that rounds to 1, giving 0.5, and (0.25 - 0.75) / 2
  // = -0.25.
  const DecodedAudio stereo{{1.0F, tiny, 0.25F, -0.75F}, 44100, 2};
  EXPECT_EQ(as_vector(mix_to_mono(stereo)), (std::vector<float>{0.5F, -0.25F}));

  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // One channel passes values through, NaN and infinity included.
  const DecodedAudio mono{{3.0F, nan, -inf}, 8000, 1};
  const auto m = mix_to_mono(mono);
  ASSERT_EQ(m.size(), 3U);
  EXPECT_EQ(m[0], 3.0F);
  EXPECT_TRUE(std::isnan(m[1]));
  EXPECT_EQ(m[2], -inf);

  // Three channels, index order: (1 + 2^-24) rounds to 1 before 2^-24 is added again.
  const DecodedAudio three{{1.0F, tiny, tiny, 3.0F, 0.0F, 0.0F}, 8000, 3};
  EXPECT_EQ(as_vector(mix_to_mono(three)), (std::vector<float>{1.0F / 3.0F, 1.0F}));

  // A short last chunk still divides by the channel count; 0 channels count as 1.
  EXPECT_EQ(as_vector(mix_to_mono(DecodedAudio{{1.0F, 1.0F, 0.5F}, 8000, 2})),
            (std::vector<float>{1.0F, 0.25F}));
  EXPECT_EQ(as_vector(mix_to_mono(DecodedAudio{{0.5F}, 8000, 0})), (std::vector<float>{0.5F}));
  // No samples give an empty mix.
  EXPECT_TRUE(mix_to_mono(DecodedAudio{{}, 8000, 2}).empty());
}

TEST(MixToMono, StreamedMixEqualsTheWholeMix) {
  const float tiny = std::ldexp(1.0F, -24);
  std::vector<float> samples;
  // Every fourth sample is 1.0 and the rest small multiples of 2^-24, so a change in summation
  // order would change the rounded results.
  for (int i = 0; i < 3001; ++i)
    samples.push_back(i % 4 == 0 ? 1.0F : tiny * static_cast<float>(i));
  // 3001 samples leave one extra sample for 2, 3 and 5 channels, and splits of 1, 2, 7 and 1000
  // cut groups at varying points.
  for (const std::uint16_t channels : {1, 2, 3, 5}) {
    const auto whole = mix_to_mono(DecodedAudio{samples, 8000, channels});
    for (const std::size_t split : {1U, 2U, 7U, 1000U}) {
      // A new mixer per split; it must carry an unfinished group from one add to the next to match
      // the whole mix.
      MonoMixer mixer(channels);
      for (std::size_t i = 0; i < samples.size(); i += split) {
        // The last piece is cut to what remains: with splits of 1000 it holds 1 sample.
        mixer.add(std::span(samples).subspan(i, std::min(split, samples.size() - i)));
      }
      EXPECT_EQ(std::move(mixer).finish(), whole) << channels << " channels, blocks of " << split;
    }
  }
}

TEST(MonoSamples, HoldsLargeSignalsLikeAnyVector) {
  MonoSamples samples(3'000'000, 0.25F);  // 12 MB: the huge-page path
  samples.push_back(2.0F);
  samples.resize(100);      // keeps the block
  samples.shrink_to_fit();  // back to a small one
  // Shrinking keeps the leading values, all 0.25.
  ASSERT_EQ(samples.size(), 100U);
  EXPECT_EQ(samples.front(), 0.25F);
  EXPECT_EQ(samples.back(), 0.25F);
}

TEST(DecodeMono, GivesTheMixOfTheDecodedSignal) {
  const TempDir dir;
  // Three channels: the reader's blocks do not end on whole groups.
  const auto signal = testing::test_signal(30000, 3, 44100);
  const std::string wav = dir.write(
      "three.wav", testing::wav_file({testing::kTagPcm, 3, 44100, 16}, testing::pcm16(signal)));
  const std::string flac = dir.path("three.flac");
  testing::write_flac(flac, std::vector<std::int32_t>(signal.begin(), signal.end()), 3, 16, 44100);
  // For each format the streamed decode_mono must equal mix_to_mono of the full decode and report
  // the source's 3 channels, not 1.
  for (const auto& [path, format] : {std::pair{wav, AudioFormat::wav}, {flac, AudioFormat::flac}}) {
    const auto decoded = decode_audio(path, format);
    const auto mono = decode_mono(path, format);
    ASSERT_TRUE(decoded.ok()) << decoded.error();
    ASSERT_TRUE(mono.ok()) << mono.error();
    EXPECT_EQ(mono->samples, mix_to_mono(*decoded));
    EXPECT_EQ(mono->sample_rate, 44100U);
    EXPECT_EQ(mono->channels, 3U);
  }
  // decode_mono reports a short data chunk with the same text as decode_audio.
  const auto damaged = decode_mono(
      dir.write("s.wav", testing::riff({testing::chunk("fmt ", testing::fmt_body({})),
                                        testing::chunk("data", testing::pcm16({1}), 100)})),
      AudioFormat::wav);
  EXPECT_EQ(damaged.error(), "damaged WAV: the data ends after 2 of its 100 bytes");
}

}  // namespace
}  // namespace lumoq

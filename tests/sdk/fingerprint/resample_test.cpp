// resample_to_11025: conversion rules, filter sizes, output counts, constant and non-finite
// input, and the library's fast resampler against the straightforward reference.

#include "resample.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine.hpp"
#include "lumoq/fingerprint.hpp"
#include "reference_engine.hpp"
#include "sample_convert.hpp"
#include "test_signals.hpp"

namespace lumoq {
namespace {

constexpr float INF = std::numeric_limits<float>::infinity();
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

TEST(FastPath, ConversionRules) {
  const std::vector<float> in = {0.5f, -0.5f, 1.0f, -1.0f, 2.0f, -2.0f, INF, -INF, NaN, 0.0f};
  const std::vector<std::int16_t> expected = {16384,  -16384, 32767,  -32767, 32767,
                                              -32768, 32767,  -32768, 0,      0};
  EXPECT_EQ(resample_to_11025(in, TARGET_RATE), expected);
  EXPECT_TRUE(resample_to_11025({}, TARGET_RATE).empty());
}

// 32767.5 rounds to 32768 and clamps back to 32767, and -32768.5 clamps to -32768. The largest
// double below one half must give 0; adding 0.5 to it in double arithmetic would round up to 1.0.
TEST(SampleConvert, HalvesAwayFromZeroThenClamp) {
  struct Case {
    double v;
    std::int16_t out;
  };
  for (const Case c :
       {Case{2.5, 3}, Case{-2.5, -3}, Case{0.49999999999999994, 0}, Case{-0.49999999999999994, 0},
        Case{32766.5, 32767}, Case{32767.5, 32767}, Case{-32767.5, -32768}, Case{-32768.5, -32768},
        Case{1e300, 32767}, Case{-1e300, -32768}, Case{std::nan(""), 0}}) {
    EXPECT_EQ(detail::to_int16(c.v), c.out) << c.v;
  }
}

// round_by_trunc must equal std::round exactly, both on hand-picked edge values (halves,
// denormals, huge values, infinities, signed zeros) and on 10000 pseudo-random values.
TEST(SampleConvert, RoundingByTruncationIsStdRoundBitForBit) {
  std::vector<double> values = {0.5,
                                -0.5,
                                1.5,
                                2.5,
                                -2.5,
                                0.49999999999999994,
                                -0.49999999999999994,
                                std::nextafter(1.5, 0.0),
                                4503599627370495.5,
                                -4503599627370495.5,
                                4503599627370496.0,
                                9007199254740993.0 * 2,
                                0.0,
                                -0.0,
                                -0.25,
                                5e-324,
                                1e300,
                                INF,
                                -INF};
  std::uint64_t state = 12345;
  for (int i = 0; i < 10000; ++i) {
    // A 64-bit linear congruential step; the fixed seed makes the value set the same on every run.
    state = state * 6364136223846793005u + 1442695040888963407u;
    // The top 53 bits times 2^-53 give [0, 1); shifting and scaling gives [-35000, 35000), a range
    // that covers every int16 and beyond.
    values.push_back((static_cast<double>(state >> 11) * 0x1p-53 - 0.5) * 70000.0);
  }
  for (const double v : values) {
    const double expected = std::round(v);
    const double actual = detail::round_by_trunc(v);
    // Signed zeros compare equal, so the sign bit is checked separately; for example, -0.25 must
    // round to -0.0.
    EXPECT_EQ(std::signbit(actual), std::signbit(expected)) << v;
    EXPECT_EQ(actual, expected) << v;
  }
  // NaN must pass through as NaN.
  EXPECT_TRUE(std::isnan(detail::round_by_trunc(std::nan(""))));
}

// The cases follow the ceiling of 20 × rate / 11025, never below 20. For example, 48000 gives
// 87.07 and then 88, 11026 gives 21, and 44100 gives exactly 80.
TEST(SincFilter, HalfWidthPerRate) {
  struct Case {
    std::uint32_t rate;
    std::int64_t k;
  };
  for (const Case c : {Case{1, 20}, Case{8000, 20}, Case{11024, 20}, Case{11026, 21},
                       Case{16000, 30}, Case{22050, 40}, Case{32000, 59}, Case{44100, 80},
                       Case{48000, 88}, Case{88200, 160}, Case{96000, 175}, Case{192000, 349}}) {
    EXPECT_EQ(detail::sinc_filter(c.rate).k, c.k) << c.rate;
  }
}

TEST(Resample, OutputCounts) {
  struct Case {
    std::uint32_t rate;
    std::size_t samples;
    std::size_t outputs;
  };
  const std::vector<float> signal = testing::noise(44100, 0.3f);
  for (const Case c :
       {Case{44100, 44100, 11025}, Case{44100, 16384, 4096}, Case{44100, 16383, 4095},
        Case{48000, 17833, 4096}, Case{44100, 3, 0}, Case{44100, 4, 1}, Case{8000, 1000, 1378},
        Case{0, 0, 0}, Case{48000, 0, 0}}) {
    // Every case takes a prefix of the same noise signal.
    const auto samples = std::span<const float>(signal).first(c.samples);
    EXPECT_EQ(resample_to_11025(samples, c.rate).size(), c.outputs) << c.rate << " " << c.samples;
    // resampled_length must predict the real output size exactly, so a caller can size its buffers
    // beforehand.
    EXPECT_EQ(resampled_length(c.samples, c.rate), c.outputs);
  }
}

TEST(Resample, RateZeroOrHugeOutputGivesNothing) {
  const std::vector<float> one = {0.5f};
  // With rate zero the predicted length is the largest uint64 value, even for a single sample, and
  // the resampler returns nothing.
  EXPECT_EQ(resampled_length(1, 0), std::numeric_limits<std::uint64_t>::max());
  EXPECT_TRUE(resample_to_11025(one, 0).empty());
  EXPECT_TRUE(fingerprint_samples(one, 0).empty());
  // One sample at 1 Hz is 11025 outputs; 100,000 samples would be over a billion.
  EXPECT_EQ(resampled_length(100000, 1), 1102500000u);
  // At or above MAX_RESAMPLED_LENGTH the resampler refuses the input and returns an empty result
  // instead of producing the samples.
  EXPECT_GE(resampled_length(100000, 1), MAX_RESAMPLED_LENGTH);
  EXPECT_TRUE(resample_to_11025(std::vector<float>(100000, 0.1f), 1).empty());
}

// A fifth of a second of constant input must keep its converted level at every output. This
// includes the first and last outputs, where the filter window reaches past the signal.
TEST(Resample, ConstantInputKeepsItsLevelToBothEnds) {
  for (const std::uint32_t rate : {8000u, 11026u, 22050u, 44100u, 48000u, 96000u}) {
    for (const auto& [value, level] : {std::pair{0.5f, 16384}, std::pair{1.0f, 32767}}) {
      const std::vector<std::int16_t> out =
          resample_to_11025(std::vector<float>(rate / 5, value), rate);
      ASSERT_FALSE(out.empty());
      for (std::size_t j = 0; j < out.size(); ++j) {
        ASSERT_EQ(out[j], level) << rate << " Hz, output " << j;
      }
    }
  }
}

// At 44100 Hz output j sits on input 4j, and the filter half-width is 80. A NaN at input 20001
// therefore zeroes exactly the outputs from 4981 (input 19924) to 5020 (input 20080), 40 in all.
// Every other output must equal the clean run.
TEST(Resample, NanSilencesItsNeighbourhoodOnly) {
  std::vector<float> signal = testing::noise(44100, 0.5f);
  const std::vector<std::int16_t> clean = resample_to_11025(signal, 44100);
  const std::size_t m = 20001;
  signal[m] = NaN;
  const std::vector<std::int16_t> out = resample_to_11025(signal, 44100);
  std::size_t zeros = 0;
  for (std::size_t j = 0; j < out.size(); ++j) {
    const double distance = std::fabs(4.0 * static_cast<double>(j) - static_cast<double>(m));
    if (distance <= 80.0) {
      EXPECT_EQ(out[j], 0) << j;
      ++zeros;
    } else {
      EXPECT_EQ(out[j], clean[j]) << j;
    }
  }
  EXPECT_EQ(zeros, 40u);
}

// The infinity at input 4000 lands on output 1000 and the negative one at 6000 on output 1500.
// Output 1250, at input 5000, is far from both and keeps the level 0.1: 3276.7 rounds to 3277.
TEST(Resample, InfinitiesSaturateByTheirSign) {
  std::vector<float> signal(8000, 0.1f);
  signal[4000] = INF;
  signal[6000] = -INF;
  const std::vector<std::int16_t> out = resample_to_11025(signal, 44100);
  EXPECT_EQ(out[1000], 32767);
  EXPECT_EQ(out[1500], -32768);
  EXPECT_EQ(out[1250], 3277);
  EXPECT_EQ(out, testing::reference_resample(signal, 44100));
}

// Signals for the comparison with the reference: each a little over 3 seconds, enough for a few
// words, with non-finite samples sprinkled into some.
std::vector<std::vector<float>> comparison_signals(std::uint32_t rate) {
  // 3.3 seconds at the given rate.
  const std::size_t count = rate * 33 / 10;
  std::vector<float> spiky = testing::noise(count, 0.9f, 11);
  for (std::size_t i = 1000; i < count; i += count / 7) spiky[i] = NaN;
  for (std::size_t i = 1500; i < count; i += count / 5) spiky[i] = INF;
  for (std::size_t i = 2100; i < count; i += count / 6) spiky[i] = -INF;
  std::vector<float> loud = testing::tones(count, rate, {440.0, 1234.5}, 0.9f);
  return {testing::music(count, rate),
          std::move(spiky),
          testing::chirp(count, rate, 30.0, rate * 0.45, 0.8f),
          testing::bursts(count, rate / 3, 500),
          std::move(loud),
          testing::noise(count, 1.5f, 5)};
}

class AgainstReference : public ::testing::TestWithParam<std::uint32_t> {};

// The samples must match the reference bit for bit. The words are compared with reference words
// computed from the reference samples using the default transform, so any difference in the
// samples would also show up here.
TEST_P(AgainstReference, SamplesBitIdenticalAndWordsEqual) {
  const std::uint32_t rate = GetParam();
  for (const std::vector<float>& signal : comparison_signals(rate)) {
    const std::vector<std::int16_t> expected = testing::reference_resample(signal, rate);
    ASSERT_EQ(resample_to_11025(signal, rate), expected) << rate;
    const Fingerprint words = fingerprint_samples(signal, rate);
    EXPECT_GE(words.size(), 3u);
    EXPECT_EQ(words, testing::reference_words(expected)) << rate;
  }
}

TEST_P(AgainstReference, ShortSignals) {
  const std::uint32_t rate = GetParam();
  const std::vector<float> signal = testing::noise(400, 0.8f, 2);
  // Prefixes of 0, 37, 74 … 370 samples, most of them shorter than the filter window at the higher
  // rates.
  for (std::size_t count = 0; count <= signal.size(); count += 37) {
    const auto part = std::span<const float>(signal).first(count);
    ASSERT_EQ(resample_to_11025(part, rate), testing::reference_resample(part, rate)) << count;
  }
}

// Rates at, below and above 11025, including 44101 and 7999, which have no simple ratio to it.
INSTANTIATE_TEST_SUITE_P(Rates, AgainstReference,
                         ::testing::Values(11025u, 22050u, 44100u, 48000u, 96000u, 8000u, 32000u,
                                           44101u, 7999u));

TEST(Resample, FourMinutesMatchTheReferenceFarIntoTheSignal) {
  // Long signals reach positions t whose spacing of doubles is coarser, where the fractions of
  // outputs one period apart start to differ in their last bits; windows there and at the end
  // must still match the reference bit for bit.
  for (const std::uint32_t rate : {44100u, 48000u}) {
    const std::vector<float> signal = testing::noise(std::size_t{rate} * 240, 0.9f, 17);
    const std::vector<std::int16_t> out = resample_to_11025(signal, rate);
    // Outputs per input sample.
    const double r = 11025.0 / rate;
    for (const double t : {0.0, 1048576.0, 2097152.0, 4194304.0, 8388608.0, 1e7}) {
      // The window starts up to 1000 outputs before output t × r, clamped at 0. For example, t =
      // 1048576 at 44100 Hz is output 262144, so the window starts at 261144.
      const auto first = static_cast<std::uint64_t>(t * r) - std::min<std::uint64_t>(1000, t * r);
      const std::vector<std::int16_t> expected =
          testing::reference_resample(signal, rate, first, 2000);
      ASSERT_EQ(
          std::vector<std::int16_t>(out.begin() + first, out.begin() + first + expected.size()),
          expected)
          << rate << " Hz from output " << first;
    }
    const std::vector<std::int16_t> tail =
        testing::reference_resample(signal, rate, out.size() - 700, 700);
    EXPECT_EQ(std::vector<std::int16_t>(out.end() - 700, out.end()), tail) << rate;
  }
}

// Any worker count must give the same samples and words as a single worker.
TEST(Resample, ResultDoesNotDependOnTheWorkerCount) {
  for (const std::uint32_t rate : {44100u, 48000u, 44101u}) {
    const std::vector<float> signal = testing::music(rate * 4, rate, 3);
    const std::vector<std::int16_t> one = detail::resample_to_11025(signal, rate, 1);
    const Fingerprint words = detail::fingerprint_samples(signal, rate, 1);
    ASSERT_FALSE(words.empty());
    for (const std::size_t workers : {2u, 3u, 8u, 64u}) {
      EXPECT_EQ(detail::resample_to_11025(signal, rate, workers), one) << rate << " " << workers;
      EXPECT_EQ(detail::fingerprint_samples(signal, rate, workers), words);
    }
  }
}

}  // namespace
}  // namespace lumoq

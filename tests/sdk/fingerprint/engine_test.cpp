// The fingerprint engine: word counts, the silence word, levels, area sums, the band map, and the
// library's words against the straightforward reference.

#include "engine.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>

#include "lumoq/fingerprint.hpp"
#include "lumoq/fingerprint_classifiers.hpp"
#include "reference_engine.hpp"
#include "test_signals.hpp"

namespace lumoq {
namespace {

// The word expected wherever every normalised band value is zero; the classifier test builds it
// from the levels at value 0.
constexpr std::uint32_t SILENCE_WORD = 0x256DF977;

// Against the reference pipeline, a word needs 20 frames (five to fill the smoothing filter and
// then sixteen image rows), which is 4096 + 19·1365 = 30031 samples at 11025 Hz. Each further 1365
// samples adds one word, so 61426 = 30031 + 23·1365 gives 24 words.
TEST(FingerprintSamples, WordCountBoundaries) {
  struct Case {
    std::uint32_t rate;
    std::size_t samples;
    std::size_t words;
  };
  // One noise buffer long enough for the largest case is sliced for each case.
  const std::vector<float> signal = testing::noise(245704, 0.5f);
  for (const Case c :
       {Case{11025, 0, 0}, Case{11025, 4095, 0}, Case{11025, 4096, 0}, Case{11025, 30030, 0},
        Case{11025, 30031, 1}, Case{11025, 31395, 1}, Case{11025, 31396, 2}, Case{11025, 61425, 23},
        Case{11025, 61426, 24}, Case{44100, 120123, 0}, Case{44100, 120124, 1},
        Case{44100, 245703, 23}, Case{44100, 245704, 24}, Case{48000, 17832, 0}, Case{0, 0, 0}}) {
    const auto samples = std::span<const float>(signal).first(c.samples);
    EXPECT_EQ(fingerprint_samples(samples, c.rate).size(), c.words)
        << c.samples << " samples at " << c.rate << " Hz";
  }
}

TEST(FingerprintSamples, SilenceGivesTheSilenceWordEverywhere) {
  // 61426 samples give 24 words, and five more hops give 29.
  const std::vector<float> silence(61426 + 5 * HOP_SIZE, 0.0f);
  const Fingerprint words = fingerprint_samples(silence, TARGET_RATE);
  ASSERT_EQ(words.size(), 29u);
  for (const std::uint32_t word : words) EXPECT_EQ(word, SILENCE_WORD);
  // At another rate too: the resampled signal is all zero.
  const std::vector<float> long_silence(245704, 0.0f);
  // 245704 samples at 44100 Hz give 24 words, as in the boundary test.
  EXPECT_EQ(fingerprint_samples(long_silence, 44100), Fingerprint(24, SILENCE_WORD));
}

TEST(FingerprintSamples, FramesBelowTheNormFloorCountAsSilence) {
  // One 16-bit step of noise: every filtered norm stays far below 0.01.
  std::vector<float> faint = testing::noise(40000, 1.0f);
  // Scaled by 32767 inside the engine, every sample becomes ±1, one 16-bit step.
  for (float& v : faint) v = v < 0 ? -1.0f / 32767.0f : 1.0f / 32767.0f;
  const Fingerprint words = fingerprint_samples(faint, TARGET_RATE);
  ASSERT_FALSE(words.empty());
  for (const std::uint32_t word : words) EXPECT_EQ(word, SILENCE_WORD);
}

TEST(Classifiers, LevelsOfZeroMakeTheSilenceWord) {
  // The level each classifier takes at value 0, in table order.
  const std::array<unsigned, 16> levels = {0, 3, 1, 1, 1, 3, 2, 1, 2, 2, 3, 1, 1, 2, 1, 2};
  std::uint32_t word = 0;
  for (std::size_t i = 0; i < CLASSIFIERS.size(); ++i) {
    EXPECT_EQ(classifier_level(CLASSIFIERS[i], 0.0), levels[i]) << "classifier " << i;
    // Two Gray-coded bits per classifier, with the first classifier ending in the top bits: 16
    // classifiers fill 32 bits.
    word = (word << 2) | GRAY_CODE[levels[i]];
  }
  EXPECT_EQ(word, SILENCE_WORD);
}

TEST(Classifiers, ThresholdsTakeTheHigherLevelAndNanTheTop) {
  for (const Classifier& k : CLASSIFIERS) {
    // A value just below t0 is level 0, while a value equal to a threshold takes the level above
    // it. NaN fails every "less than" comparison and so lands on level 3.
    EXPECT_EQ(classifier_level(k, std::nextafter(k.t0, -1e9)), 0u);
    EXPECT_EQ(classifier_level(k, k.t0), 1u);
    EXPECT_EQ(classifier_level(k, std::nextafter(k.t1, -1e9)), 1u);
    EXPECT_EQ(classifier_level(k, k.t1), 2u);
    EXPECT_EQ(classifier_level(k, k.t2), 3u);
    EXPECT_EQ(classifier_level(k, std::numeric_limits<double>::quiet_NaN()), 3u);
  }
}

TEST(Classifiers, TableSpotChecks) {
  EXPECT_EQ(GRAY_CODE, (std::array<std::uint32_t, 4>{0, 1, 3, 2}));
  EXPECT_EQ(CLASSIFIERS[0].first_band, 4u);
  EXPECT_EQ(CLASSIFIERS[0].frame_count, 15u);
  EXPECT_EQ(CLASSIFIERS[10].filter_kind, 5);
  EXPECT_EQ(CLASSIFIERS[13].band_count, 6u);
  EXPECT_EQ(CLASSIFIERS[15].t2, 0.0846339);
  // Table invariants: thresholds strictly increase, bands stay within CHROMA_BANDS, and a
  // classifier spans at most the 16 image rows the word reads.
  for (const Classifier& k : CLASSIFIERS) {
    EXPECT_LT(k.t0, k.t1);
    EXPECT_LT(k.t1, k.t2);
    EXPECT_LE(k.first_band + k.band_count, CHROMA_BANDS);
    EXPECT_LE(k.frame_count, 16u);
  }
}

// The integral image of rows of given normalised values.
std::vector<ImageRow> integral_image(const std::vector<ImageRow>& values) {
  // Each row adds its running band sum to the previous image row. Entry [r][c] is then the sum of
  // values over rows 0..r and bands 0..c.
  std::vector<ImageRow> image;
  for (const ImageRow& v : values) {
    ImageRow p{};
    double running = 0.0;
    for (std::size_t c = 0; c < CHROMA_BANDS; ++c) {
      running += v[c];
      p[c] = running + (image.empty() ? 0.0 : image.back()[c]);
    }
    image.push_back(p);
  }
  return image;
}

TEST(AreaSum, Rectangles) {
  // Values r·16+c are distinct small integers, so every sum is exact and EXPECT_EQ can compare
  // doubles.
  std::vector<ImageRow> values(5);
  for (std::size_t r = 0; r < values.size(); ++r) {
    for (std::size_t c = 0; c < CHROMA_BANDS; ++c) values[r][c] = static_cast<double>(r * 16 + c);
  }
  const std::vector<ImageRow> image = integral_image(values);
  const std::size_t rows = image.size();
  EXPECT_EQ(area_sum({}, 0, 0, 0, 0, 0), 0.0);  // empty rectangles read nothing
  // Rectangles are half-open, rows [r1,r2) and bands [c1,c2); a zero height or width reads
  // nothing.
  EXPECT_EQ(area_sum(image, rows, 3, 2, 3, 9), 0.0);
  EXPECT_EQ(area_sum(image, rows, 1, 4, 5, 4), 0.0);
  EXPECT_EQ(area_sum(image, rows, 0, 0, 1, 1), image[0][0]);
  EXPECT_EQ(area_sum(image, rows, 0, 0, rows, 12), image[rows - 1][11]);
  double direct = 0.0;
  for (std::size_t r = 1; r < 4; ++r) {
    for (std::size_t c = 2; c < 7; ++c) direct += values[r][c];
  }
  EXPECT_EQ(area_sum(image, rows, 1, 2, 4, 7), direct);
}

TEST(BandMap, EdgesAndCounts) {
  // Bins map to bands by the octave position of their frequency, and the bins at both ends fall in
  // band 11.
  const std::vector<std::uint8_t> bands = detail::band_map();
  EXPECT_EQ(bands[10], 11);
  EXPECT_EQ(bands[11], 1);
  EXPECT_EQ(bands[21], 0);
  EXPECT_EQ(bands[1307], 11);
  std::array<std::size_t, 12> counts{};
  // Over the counted bins 10..1307 the counts total 1298, one band per bin.
  for (std::size_t j = detail::FIRST_BIN; j <= detail::LAST_BIN; ++j) ++counts[bands[j]];
  EXPECT_EQ(counts,
            (std::array<std::size_t, 12>{78, 80, 89, 89, 100, 102, 109, 115, 123, 131, 138, 144}));
}

TEST(FrameWindow, HammingScaledToSixteenBits) {
  // Hamming window divided by 32767 so 16-bit samples come back to unit scale; its ends are 0.54 −
  // 0.46 = 0.08.
  const std::vector<double> window = detail::frame_window();
  ASSERT_EQ(window.size(), FRAME_SIZE);
  EXPECT_DOUBLE_EQ(window[0], 0.08 / 32767.0);
  EXPECT_DOUBLE_EQ(window[4095], 0.08 / 32767.0);
  EXPECT_EQ(window[1], window[4094]);
  // Index 2047 sits almost at the centre of the 4096 points, where the cosine is close to −1 and
  // the window close to 1.
  EXPECT_NEAR(window[2047] * 32767.0, 1.0, 1e-6);
}

TEST(FingerprintSignal, MatchesTheReferenceOnVariedSignals) {
  const std::vector<std::vector<float>> signals = {
      testing::music(90000, TARGET_RATE), testing::noise(70000, 0.7f),
      testing::chirp(80000, TARGET_RATE, 50.0, 4000.0, 0.6f), testing::bursts(70000, 9000, 2000)};
  for (const std::vector<float>& signal : signals) {
    // Both sides get the same 16-bit resampled input, so only the word stage is compared, and
    // exactly.
    const std::vector<std::int16_t> s = testing::reference_resample(signal, TARGET_RATE);
    const Fingerprint expected = testing::reference_words(s);
    ASSERT_GE(expected.size(), 24u);
    // One worker; the result must match the reference bit for bit.
    EXPECT_EQ(detail::fingerprint_signal(s, 1), expected);
  }
}

TEST(FingerprintSamples, ConcurrentAnalysesGiveTheirOwnWords) {
  // Several analyses at once, as the blocking pool runs them: each plans its own FFT.
  std::vector<std::vector<float>> signals;
  std::vector<Fingerprint> expected;
  // Expected words are computed one after another before any thread starts.
  for (std::uint32_t seed = 1; seed <= 4; ++seed) {
    signals.push_back(testing::music(48000 * 4, 48000, seed));
    expected.push_back(fingerprint_samples(signals.back(), 48000));
  }
  std::vector<Fingerprint> actual(signals.size());
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < signals.size(); ++i) {
    threads.emplace_back([&, i] {
      // Each thread repeats its analysis three times to widen the overlap with the others.
      for (int repeat = 0; repeat < 3; ++repeat) actual[i] = fingerprint_samples(signals[i], 48000);
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(actual, expected);
}

TEST(FingerprintSamples, WordsVaryWithTheMusic) {
  const Fingerprint words = fingerprint_samples(testing::music(120000, TARGET_RATE), TARGET_RATE);
  ASSERT_GT(words.size(), 40u);
  std::size_t changes = 0;
  // Counts neighbouring words that differ; more than half must.
  for (std::size_t i = 1; i < words.size(); ++i) changes += words[i] != words[i - 1];
  EXPECT_GT(changes, words.size() / 2);
}

}  // namespace
}  // namespace lumoq

// The streaming engine against the whole-signal one: the same 16-bit samples and the same words
// for a signal cut into pieces of any size, across the input window's trims, at any rate; and the
// upsampling bound.

#include <gtest/gtest.h>

#include <vector>

#include "engine.hpp"
#include "lumoq/fingerprint.hpp"
#include "lumoq/fingerprint_stream.hpp"
#include "resample_stream.hpp"
#include "test_signals.hpp"

namespace lumoq {
namespace {

// Irregular piece sizes, repeated: single samples, odd sizes and pieces larger than the
// resampler gathers at once.
const std::vector<std::size_t> PIECES = {1, 4095, 3, 1 << 20, 70001, 2, 1 << 19, 12345};

template <class Sink>
void in_pieces(const std::vector<float>& signal, Sink sink) {
  std::size_t at = 0;
  for (std::size_t i = 0; at < signal.size(); ++i) {
    const std::size_t size = std::min(PIECES[i % PIECES.size()], signal.size() - at);
    sink(std::span<const float>(signal).subspan(at, size));
    at += size;
  }
}

std::vector<std::int16_t> streamed_samples(const std::vector<float>& signal, std::uint32_t rate,
                                           std::size_t workers) {
  detail::WorkerPool pool(workers);
  detail::ResampleStream stream(rate, pool);
  std::vector<std::int16_t> out;
  in_pieces(signal, [&](std::span<const float> piece) {
    const auto got = stream.add(piece);
    out.insert(out.end(), got.begin(), got.end());
  });
  const auto rest = stream.finish(resampled_length(signal.size(), rate));
  out.insert(out.end(), rest.begin(), rest.end());
  return out;
}

Fingerprint streamed_words(const std::vector<float>& signal, std::uint32_t rate) {
  FingerprintStream stream(rate);
  in_pieces(signal, [&](std::span<const float> piece) { stream.add(piece); });
  return std::move(stream).finish();
}

struct StreamCase {
  std::uint32_t rate;
  std::size_t count;
  std::size_t workers;
};

class StreamAtRate : public ::testing::TestWithParam<StreamCase> {};

// Long enough for the resampler's window to be trimmed at least once.
TEST_P(StreamAtRate, SamplesAndWordsEqualTheWholeSignals) {
  const StreamCase c = GetParam();
  const std::vector<float> signal = testing::music(c.count, c.rate, 5);
  const Fingerprint whole = detail::fingerprint_samples(signal, c.rate, c.workers);
  ASSERT_GT(whole.size(), 24u);
  EXPECT_EQ(streamed_words(signal, c.rate), whole);
  if (c.rate == TARGET_RATE) return;
  EXPECT_EQ(streamed_samples(signal, c.rate, c.workers), resample_to_11025(signal, c.rate));
}

// 44,101 Hz has no short period, so nearly every output evaluates its own weights: a shorter
// signal keeps it quick.
constexpr std::size_t LONG = (std::size_t{5} << 20) / 2;
constexpr std::size_t SHORTER = (std::size_t{1} << 20) + 300000;
INSTANTIATE_TEST_SUITE_P(Rates, StreamAtRate,
                         ::testing::Values(StreamCase{8000, LONG, 1}, StreamCase{11025, LONG, 2},
                                           StreamCase{44100, LONG, 3}, StreamCase{48000, LONG, 1},
                                           StreamCase{96000, LONG, 2},
                                           StreamCase{44101, SHORTER, 3}),
                         [](const auto& info) { return std::to_string(info.param.rate) + "Hz"; });

TEST(FingerprintStream, ShortEmptyAndRateZeroSignals) {
  const std::vector<float> signal = testing::noise(250000, 0.5f, 3);
  for (const std::size_t count : {0u, 1u, 4095u, 16383u, 120124u, 245704u}) {
    const std::vector<float> part(signal.begin(), signal.begin() + count);
    for (const std::uint32_t rate : {11025u, 44100u}) {
      EXPECT_EQ(streamed_words(part, rate), fingerprint_samples(part, rate))
          << count << " " << rate;
    }
    EXPECT_TRUE(streamed_words(part, 0).empty());
  }
}

TEST(UpsamplingBound, RatesBelowAQuarterOf11025GiveNothing) {
  const std::vector<float> signal = testing::music(20000, 2757, 2);
  EXPECT_TRUE(within_resampling_limits(signal.size(), 2757));
  EXPECT_FALSE(within_resampling_limits(signal.size(), 2756));
  EXPECT_FALSE(within_resampling_limits(1, 1));
  const Fingerprint words = fingerprint_samples(signal, 2757);
  EXPECT_GE(words.size(), 24u);
  EXPECT_EQ(streamed_words(signal, 2757), words);
  EXPECT_TRUE(resample_to_11025(signal, 2756).empty());
  EXPECT_TRUE(fingerprint_samples(signal, 2756).empty());
  EXPECT_TRUE(streamed_words(signal, 2756).empty());
  // The file of a few kilobytes at 1 Hz that would have resampled to a billion samples.
  const std::vector<float> one_hertz(97391, 0.25f);
  EXPECT_TRUE(streamed_words(one_hertz, 1).empty());
  EXPECT_TRUE(fingerprint_samples(one_hertz, 1).empty());
}

}  // namespace
}  // namespace lumoq

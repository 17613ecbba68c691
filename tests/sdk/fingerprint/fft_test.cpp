// The portable radix-2 FFT of the WebAssembly module against FFTW, natively.

#include <fftw3.h>
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <memory>
#include <utility>
#include <vector>

#include "fft_radix2.hpp"
#include "frame_fft.hpp"
#include "reference_engine.hpp"
#include "test_signals.hpp"

namespace lumoq {
namespace {

using Frame = std::vector<std::complex<double>>;

// FFTW forward transform, in place and unnormalised, with a fresh buffer and plan on each call.
// The input is copied in after planning because planning may use the array.
Frame fftw_transform(const Frame& input) {
  fftw_complex* buffer = fftw_alloc_complex(FRAME_SIZE);
  fftw_plan plan = fftw_plan_dft_1d(FRAME_SIZE, buffer, buffer, FFTW_FORWARD, FFTW_ESTIMATE);
  for (std::size_t i = 0; i < FRAME_SIZE; ++i) {
    buffer[i][0] = input[i].real();
    buffer[i][1] = input[i].imag();
  }
  fftw_execute(plan);
  Frame out(FRAME_SIZE);
  for (std::size_t i = 0; i < FRAME_SIZE; ++i) out[i] = {buffer[i][0], buffer[i][1]};
  fftw_destroy_plan(plan);
  fftw_free(buffer);
  return out;
}

Frame noise_frame(std::uint32_t seed) {
  // Real and imaginary parts are independent noise (seeds `seed` and `seed + 1`) with amplitude
  // near the 16-bit range.
  const std::vector<float> re = testing::noise(FRAME_SIZE, 30000.0f, seed);
  const std::vector<float> im = testing::noise(FRAME_SIZE, 30000.0f, seed + 1);
  Frame frame(FRAME_SIZE);
  for (std::size_t i = 0; i < FRAME_SIZE; ++i) frame[i] = {re[i], im[i]};
  return frame;
}

TEST(Radix2Fft, AgreesWithFftw) {
  const detail::Radix2Fft radix2;
  for (std::uint32_t seed : {1u, 5u, 9u}) {
    const Frame input = noise_frame(seed);
    const Frame expected = fftw_transform(input);
    Frame actual = input;
    radix2.transform(detail::FftFrame(actual.data(), FRAME_SIZE));
    double scale = 0.0;
    // The tolerance is 1e-13 of the largest output magnitude, so it scales with the frame.
    for (const auto& v : expected) scale = std::max(scale, std::abs(v));
    for (std::size_t k = 0; k < FRAME_SIZE; ++k) {
      ASSERT_NEAR(actual[k].real(), expected[k].real(), scale * 1e-13) << k;
      ASSERT_NEAR(actual[k].imag(), expected[k].imag(), scale * 1e-13) << k;
    }
  }
}

// The butterflies written out one scalar operation at a time, in the order the transform
// promises: the vector form must give every bit of it.
Frame scalar_radix2(Frame frame) {
  // Bit-reversal permutation: `j` is `i` with its bits reversed. Incrementing it clears leading
  // set bits from the top and sets the first clear one. Swapping only when i < j moves each pair
  // once.
  for (std::size_t i = 0, j = 0; i < FRAME_SIZE; ++i) {
    if (i < j) std::swap(frame[i], frame[j]);
    std::size_t bit = FRAME_SIZE >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j |= bit;
  }
  // Stages with half = 1, 2, …, 2048. The twiddle for k is written as table index k·N/(2·half)
  // over N; for half = 1 only k = 0 occurs, with twiddle 1.
  for (std::size_t half = 1; half < FRAME_SIZE; half *= 2) {
    for (std::size_t start = 0; start < FRAME_SIZE; start += 2 * half) {
      for (std::size_t k = 0; k < half; ++k) {
        const double angle = (-2.0 * 3.141592653589793) *
                             static_cast<double>(k * FRAME_SIZE / (2 * half)) /
                             static_cast<double>(FRAME_SIZE);
        const double wr = std::cos(angle);
        const double wi = std::sin(angle);
        const std::complex<double> a = frame[start + k];
        const std::complex<double> b = frame[start + k + half];
        // The complex product is spelled out in separate multiplies and adds so the rounding order
        // is fixed.
        const double br = b.real() * wr - b.imag() * wi;
        const double bi = b.real() * wi + b.imag() * wr;
        frame[start + k] = {a.real() + br, a.imag() + bi};
        frame[start + k + half] = {a.real() - br, a.imag() - bi};
      }
    }
  }
  return frame;
}

TEST(Radix2Fft, EveryBitOfTheScalarButterflies) {
  const detail::Radix2Fft radix2;
  for (std::uint32_t seed : {3u, 7u, 11u}) {
    const Frame input = noise_frame(seed);
    const Frame expected = scalar_radix2(input);
    Frame actual = input;
    radix2.transform(detail::FftFrame(actual.data(), FRAME_SIZE));
    for (std::size_t k = 0; k < FRAME_SIZE; ++k) {
      // Exact equality: the transform must reproduce these operations bit for bit, not merely
      // closely.
      ASSERT_EQ(actual[k], expected[k]) << k;
    }
  }
}

TEST(Radix2Fft, ImpulseAndSingleTone) {
  const detail::Radix2Fft radix2;
  Frame impulse(FRAME_SIZE);
  impulse[0] = 1.0;
  radix2.transform(detail::FftFrame(impulse.data(), FRAME_SIZE));
  // A unit impulse at index 0 transforms to 1 in every bin.
  for (const auto& v : impulse) EXPECT_EQ(v, std::complex<double>(1.0, 0.0));
  // exp(2πi·5m/4096) concentrates in bin 5 with magnitude 4096 (the unnormalised transform).
  Frame tone(FRAME_SIZE);
  for (std::size_t m = 0; m < FRAME_SIZE; ++m) {
    tone[m] = std::polar(1.0, 2.0 * 3.141592653589793 * 5.0 * static_cast<double>(m) / 4096.0);
  }
  radix2.transform(detail::FftFrame(tone.data(), FRAME_SIZE));
  EXPECT_NEAR(std::abs(tone[5]), 4096.0, 1e-9);
  EXPECT_NEAR(std::abs(tone[6]), 0.0, 1e-9);
}

TEST(Radix2Fft, GivesTheNativeWordsOnMusic) {
  // The module's FFT differs from FFTW in last bits only; on ordinary audio that changes no word.
  for (std::uint32_t seed : {1u, 2u, 3u}) {
    // The signal is generated at 11025 Hz, so resampling only scales and rounds it to 16 bits.
    const std::vector<std::int16_t> signal =
        testing::reference_resample(testing::music(11025 * 20, 11025, seed), 11025);
    const std::vector<std::uint32_t> native = testing::reference_words(signal);
    ASSERT_GT(native.size(), 100u);
    // The same reference pipeline is run with the radix-2 transform in place of FFTW.
    EXPECT_EQ(testing::reference_words(signal, testing::ReferenceFft::radix2), native) << seed;
  }
}

TEST(FrameFft, OutOfPlaceGivesTheInPlaceBitsWhateverTheFrameAlignment) {
  // Out of place, FFTW runs the codelets of its in-place plan without the copies through its own
  // buffer: the transform must not change by a bit. Frames 8 bytes off the alignment take the
  // aligned copies.
  const detail::FrameFft fft;
  ASSERT_TRUE(fft.ready());
  for (std::uint32_t seed : {21u, 22u}) {
    const Frame input = noise_frame(seed);
    const Frame expected = fftw_transform(input);
    // An offset of one double moves the frames 8 bytes off FRAME_ALIGNMENT.
    for (const std::size_t offset : {0u, 1u}) {
      // 4·FRAME_SIZE doubles hold the input and output frames (2·FRAME_SIZE doubles each), and the
      // 16 spare doubles leave room for aligning and for the offset.
      std::vector<double> storage(4 * FRAME_SIZE + 16);
      void* start = storage.data();
      std::size_t room = storage.size() * sizeof(double);
      // With size 0, std::align only rounds the pointer up to the alignment.
      auto* base = static_cast<double*>(std::align(detail::FRAME_ALIGNMENT, 0, start, room));
      auto* in = reinterpret_cast<std::complex<double>*>(base + offset);
      auto* out = in + FRAME_SIZE;
      std::copy(input.begin(), input.end(), in);
      fft.transform(detail::FftFrame(in, FRAME_SIZE), detail::FftFrame(out, FRAME_SIZE));
      // Compared exactly against the in-place FFTW result.
      for (std::size_t k = 0; k < FRAME_SIZE; ++k) ASSERT_EQ(out[k], expected[k]) << offset << k;
    }
  }
}

TEST(Radix2Fft, OutOfPlaceGivesTheInPlaceBitsAndKeepsItsInput) {
  const detail::Radix2Fft radix2;
  const Frame input = noise_frame(31);
  Frame in_place = input;
  radix2.transform(detail::FftFrame(in_place.data(), FRAME_SIZE));
  Frame source = input;
  Frame out(FRAME_SIZE);
  radix2.transform(detail::FftFrame(source.data(), FRAME_SIZE),
                   detail::FftFrame(out.data(), FRAME_SIZE));
  // The out-of-place result must equal the in-place one bit for bit.
  EXPECT_EQ(out, in_place);
  // The source frame must be left untouched.
  EXPECT_EQ(source, input);
}

}  // namespace
}  // namespace lumoq

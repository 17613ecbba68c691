// The portable radix-2 FFT: bit-reversal permutation, then 12 butterfly passes.

#include "fft_radix2.hpp"

#include <cmath>
#include <cstdint>
#include <utility>

namespace lumoq::detail {
namespace {

constexpr std::size_t LOG2_POINTS = 12;
static_assert(std::size_t{1} << LOG2_POINTS == FRAME_SIZE);
constexpr double PI = 3.141592653589793;

}  // namespace

Radix2Fft::Radix2Fft() : twiddles_(FRAME_SIZE / 2), reversed_(FRAME_SIZE) {
  for (std::size_t k = 0; k < FRAME_SIZE / 2; ++k) {
    const double angle = (-2.0 * PI) * static_cast<double>(k) / static_cast<double>(FRAME_SIZE);
    twiddles_[k] = {std::cos(angle), std::sin(angle)};
  }
  for (std::size_t i = 0; i < FRAME_SIZE; ++i) {
    std::size_t r = 0;
    for (std::size_t bit = 0; bit < LOG2_POINTS; ++bit)
      r |= ((i >> bit) & 1u) << (LOG2_POINTS - 1 - bit);
    reversed_[i] = static_cast<std::uint16_t>(r);
  }
}

void Radix2Fft::transform(FftFrame frame) const {
  for (std::size_t i = 0; i < FRAME_SIZE; ++i) {
    if (i < reversed_[i]) std::swap(frame[i], frame[reversed_[i]]);
  }
  butterflies(frame);
}

void Radix2Fft::transform(FftFrame input, FftFrame output) const {
  for (std::size_t i = 0; i < FRAME_SIZE; ++i) output[reversed_[i]] = input[i];
  butterflies(output);
}

void Radix2Fft::butterflies(FftFrame frame) const {
  for (std::size_t half = 1; half < FRAME_SIZE; half *= 2) {
    const std::size_t stride = FRAME_SIZE / (2 * half);
    for (std::size_t start = 0; start < FRAME_SIZE; start += 2 * half) {
      for (std::size_t k = 0; k < half; ++k) {
        const std::complex<double> w = twiddles_[k * stride];
        const std::complex<double> a = frame[start + k];
        const std::complex<double> b = frame[start + k + half];
        // Written out so that no library complex multiplication (with its NaN recovery) runs.
        const double br = b.real() * w.real() - b.imag() * w.imag();
        const double bi = b.real() * w.imag() + b.imag() * w.real();
        frame[start + k] = {a.real() + br, a.imag() + bi};
        frame[start + k + half] = {a.real() - br, a.imag() - bi};
      }
    }
  }
}

}  // namespace lumoq::detail

// The portable radix-2 FFT: bit-reversal permutation, then 12 butterfly passes.

#include "fft_radix2.hpp"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

namespace lumoq::detail {
namespace {

constexpr std::size_t LOG2_POINTS = 12;
static_assert(std::size_t{1} << LOG2_POINTS == FRAME_SIZE);
constexpr double PI = 3.141592653589793;

// A complex value as one vector of its real and imaginary part: one SIMD register where the
// target has 128-bit vectors, two scalars where it has none.
using Complex = double __attribute__((vector_size(16)));

// a, b := a + w·b, a - w·b for the complex values (real, imaginary) at a and b. With
// b = (br, bi) and w = (wr, wi) the product's parts are br × wr - bi × wi and br × wi + bi × wr,
// each product rounded on its own. The vector form gives each of them bit for bit:
// b × (wr, wr) + (bi, br) × (-wi, wi) adds the same two rounded products (bi × -wi is exactly
// -(bi × wi), and x + -y is x - y; the imaginary part's two terms swap places, and a sum of two
// values does not depend on their order). No library complex multiplication (with its NaN
// recovery) runs.
inline void butterfly(const std::complex<double>& w, double* a, double* b) {
  Complex x;
  Complex y;
  std::memcpy(&x, a, sizeof x);
  std::memcpy(&y, b, sizeof y);
  const Complex real_part = {w.real(), w.real()};
  const Complex imaginary_part = {-w.imag(), w.imag()};
  const Complex swapped = {y[1], y[0]};
  const Complex product = y * real_part + swapped * imaginary_part;
  const Complex sum = x + product;
  const Complex difference = x - product;
  std::memcpy(a, &sum, sizeof sum);
  std::memcpy(b, &difference, sizeof difference);
}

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
  double* const values = reinterpret_cast<double*>(frame.data());
  for (std::size_t half = 1; half < FRAME_SIZE; half *= 2) {
    const std::size_t stride = FRAME_SIZE / (2 * half);
    for (std::size_t start = 0; start < FRAME_SIZE; start += 2 * half) {
      for (std::size_t k = 0; k < half; ++k) {
        butterfly(twiddles_[k * stride], values + 2 * (start + k), values + 2 * (start + k + half));
      }
    }
  }
}

}  // namespace lumoq::detail

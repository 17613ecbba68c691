// The portable radix-2 FFT: bit-reversal permutation, then 12 butterfly passes.
//
// While it is transformed the frame is held apart as real and imaginary parts, so that two
// neighbouring butterflies of a pass run side by side as two lanes of one vector operation. Each
// lane does exactly the scalar butterfly: with b = (br, bi) and w = (wr, wi), the product is
// (br × wr - bi × wi, br × wi + bi × wr), each product rounded on its own, then a, b := a + w·b,
// a - w·b. No library complex multiplication (with its NaN recovery) runs. The first pass is done
// as the frame is gathered in bit-reversed order, the last one as it is written back
// interleaved, so the frame goes through memory once less each way.

#include "fft_radix2.hpp"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace lumoq::detail {
namespace {

constexpr std::size_t LOG2_POINTS = 12;
static_assert(std::size_t{1} << LOG2_POINTS == FRAME_SIZE);
constexpr std::size_t HALF = FRAME_SIZE / 2;
constexpr double PI = 3.141592653589793;

// Two lanes: one 128-bit register where the target has vectors, two scalars where it has none.
using Pair = double __attribute__((vector_size(16)));

inline Pair load(const double* p) {
  Pair v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

inline void store(double* p, Pair v) { std::memcpy(p, &v, sizeof v); }

// The frame during the passes.
struct Split {
  alignas(16) double re[FRAME_SIZE];
  alignas(16) double im[FRAME_SIZE];
};

// Two butterflies at once: a := x + w·y and b := x - w·y in each lane.
struct Butterflies {
  Pair ar, ai, br, bi;
};

inline Butterflies butterflies(Pair xr, Pair xi, Pair yr, Pair yi, Pair wr, Pair wi) {
  const Pair pr = yr * wr - yi * wi;
  const Pair pi = yr * wi + yi * wr;
  return {xr + pr, xi + pi, xr - pr, xi - pi};
}

}  // namespace

Radix2Fft::Radix2Fft()
    : twiddle_real_(FRAME_SIZE), twiddle_imag_(FRAME_SIZE), reversed_(FRAME_SIZE) {
  std::vector<double> cosines(HALF);
  std::vector<double> sines(HALF);
  for (std::size_t k = 0; k < HALF; ++k) {
    const double angle = (-2.0 * PI) * static_cast<double>(k) / static_cast<double>(FRAME_SIZE);
    cosines[k] = std::cos(angle);
    sines[k] = std::sin(angle);
  }
  for (std::size_t half = 1; half < FRAME_SIZE; half *= 2) {
    const std::size_t stride = FRAME_SIZE / (2 * half);
    for (std::size_t k = 0; k < half; ++k) {
      twiddle_real_[half - 1 + k] = cosines[k * stride];
      twiddle_imag_[half - 1 + k] = sines[k * stride];
    }
  }
  for (std::size_t i = 0; i < FRAME_SIZE; ++i) {
    std::size_t r = 0;
    for (std::size_t bit = 0; bit < LOG2_POINTS; ++bit)
      r |= ((i >> bit) & 1u) << (LOG2_POINTS - 1 - bit);
    reversed_[i] = static_cast<std::uint16_t>(r);
  }
}

void Radix2Fft::transform(FftFrame frame) const { run(frame.data(), frame.data()); }

void Radix2Fft::transform(FftFrame input, FftFrame output) const {
  run(input.data(), output.data());
}

void Radix2Fft::run(const std::complex<double>* source, std::complex<double>* target) const {
  const auto* in = reinterpret_cast<const double*>(source);
  auto* out = reinterpret_cast<double*>(target);
  const double* const wr = twiddle_real_.data();
  const double* const wi = twiddle_imag_.data();
  Split s;

  // Half-width 1: the butterflies of positions (4t, 4t + 1) and (4t + 2, 4t + 3) side by side,
  // their values read from the bit-reversed positions.
  const Pair w1r = {wr[0], wr[0]};
  const Pair w1i = {wi[0], wi[0]};
  for (std::size_t p = 0; p < FRAME_SIZE; p += 4) {
    const double* a0 = in + 2 * reversed_[p];
    const double* b0 = in + 2 * reversed_[p + 1];
    const double* a1 = in + 2 * reversed_[p + 2];
    const double* b1 = in + 2 * reversed_[p + 3];
    const Butterflies r = butterflies(Pair{a0[0], a1[0]}, Pair{a0[1], a1[1]}, Pair{b0[0], b1[0]},
                                      Pair{b0[1], b1[1]}, w1r, w1i);
    store(s.re + p, Pair{r.ar[0], r.br[0]});
    store(s.re + p + 2, Pair{r.ar[1], r.br[1]});
    store(s.im + p, Pair{r.ai[0], r.bi[0]});
    store(s.im + p + 2, Pair{r.ai[1], r.bi[1]});
  }

  for (std::size_t half = 2; half < HALF; half *= 2) {
    const double* const hr = wr + (half - 1);
    const double* const hi = wi + (half - 1);
    for (std::size_t start = 0; start < FRAME_SIZE; start += 2 * half) {
      double* const xr = s.re + start;
      double* const xi = s.im + start;
      double* const yr = xr + half;
      double* const yi = xi + half;
      for (std::size_t k = 0; k < half; k += 2) {
        const Butterflies r = butterflies(load(xr + k), load(xi + k), load(yr + k), load(yi + k),
                                          load(hr + k), load(hi + k));
        store(xr + k, r.ar);
        store(xi + k, r.ai);
        store(yr + k, r.br);
        store(yi + k, r.bi);
      }
    }
  }

  // Half-width 2048, written back as (real, imaginary) pairs.
  const double* const hr = wr + (HALF - 1);
  const double* const hi = wi + (HALF - 1);
  for (std::size_t k = 0; k < HALF; k += 2) {
    const Butterflies r = butterflies(load(s.re + k), load(s.im + k), load(s.re + HALF + k),
                                      load(s.im + HALF + k), load(hr + k), load(hi + k));
    store(out + 2 * k, Pair{r.ar[0], r.ai[0]});
    store(out + 2 * k + 2, Pair{r.ar[1], r.ai[1]});
    store(out + 2 * (HALF + k), Pair{r.br[0], r.bi[0]});
    store(out + 2 * (HALF + k) + 2, Pair{r.br[1], r.bi[1]});
  }
}

}  // namespace lumoq::detail

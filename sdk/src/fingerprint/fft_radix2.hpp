#pragma once
// A portable iterative radix-2 FFT of 4096 points (decimation in time).

#include <complex>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "frame_fft.hpp"

namespace lumoq::detail {

class Radix2Fft {
 public:
  Radix2Fft();
  // The same transform as FrameFft::transform.
  void transform(FftFrame frame) const;
  // Out of place: the permutation is the copy from `input` (left as it is) into `output`.
  void transform(FftFrame input, FftFrame output) const;

 private:
  // Reads `source` in bit-reversed order and writes the transform to `target`, which may be the
  // same frame: every value of the source is read before the first one is written.
  void run(const std::complex<double>* source, std::complex<double>* target) const;

  // The twiddle factor of butterfly k in the pass of half-width h, exp(-2πi·k / (2h)), sits at
  // h - 1 + k: each pass reads its factors in order, real and imaginary parts apart.
  std::vector<double> twiddle_real_;
  std::vector<double> twiddle_imag_;
  std::vector<std::uint16_t> reversed_;  // the bit-reversed index of each position
};

}  // namespace lumoq::detail

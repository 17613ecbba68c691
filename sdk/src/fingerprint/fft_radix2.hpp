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
  void butterflies(FftFrame frame) const;
  std::vector<std::complex<double>> twiddles_;  // exp(-2πi·k / 4096), k = 0 .. 2047
  std::vector<std::uint16_t> reversed_;         // the bit-reversed index of each position
};

}  // namespace lumoq::detail

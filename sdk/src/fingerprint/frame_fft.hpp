#pragma once
// The 4096-point complex FFT of the engine: the unnormalised transform, applied in place.
// Which implementation runs is chosen at link time by the file that defines FrameFft:
// fft_fftw.cpp (FFTW 3, native) or fft_radix2_select.cpp (our own radix-2 FFT, for the
// WebAssembly module).

#include <complex>
#include <cstddef>
#include <memory>
#include <span>

#include "lumoq/fingerprint.hpp"

namespace lumoq::detail {

using FftFrame = std::span<std::complex<double>, FRAME_SIZE>;

// One plan, made for one analysis and released at its end.
class FrameFft {
 public:
  FrameFft();
  ~FrameFft();
  FrameFft(const FrameFft&) = delete;
  FrameFft& operator=(const FrameFft&) = delete;

  // False when the plan could not be made; transform must not be called then.
  bool ready() const;

  // Called on each of `threads` threads that are about to run transforms at once. FFTW allocates
  // a buffer inside a transform and aborts the process when it cannot, so natively this checks
  // that memory for all of them is to be had and throws std::bad_alloc when it is not; the
  // portable FFT needs nothing.
  void ensure_room(std::size_t threads) const;

  // Replaces the frame by X[k] = sum over m of x[m]·exp(-2πi·k·m / 4096). Safe to call from
  // several threads at once, each on its own frame.
  void transform(FftFrame frame) const;

 private:
  struct Plan;
  std::unique_ptr<Plan> plan_;
};

}  // namespace lumoq::detail

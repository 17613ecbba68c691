#pragma once
// The 4096-point complex FFT of the engine: the unnormalised transform, out of place.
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

// The alignment, in bytes, at which the native FFT takes frames without copying them.
inline constexpr std::size_t FRAME_ALIGNMENT = 64;

// One plan, made for one analysis and released at its end.
class FrameFft {
 public:
  FrameFft();
  ~FrameFft();
  FrameFft(const FrameFft&) = delete;
  FrameFft& operator=(const FrameFft&) = delete;

  // False when the plan could not be made; transform must not be called then.
  bool ready() const;

  // Called once before `threads` threads run transforms at once. FFTW may allocate a buffer
  // inside a transform and aborts the process when it cannot, so natively this checks that memory
  // for all of them is to be had and throws std::bad_alloc when it is not; the portable FFT needs
  // nothing.
  void ensure_room(std::size_t threads) const;

  // Out of place: `output` gets X[k] = sum over m of x[m]·exp(-2πi·k·m / 4096) of the frame x in
  // `input`, which may be overwritten. Safe to call from several threads at once, each on its own
  // frames. Natively an in-place plan would copy every frame through a buffer that FFTW allocates
  // on each call; out of place it runs the same codelets on the frames themselves, so every bit of
  // the result is the same. Frames that start at a multiple of FRAME_ALIGNMENT bytes are
  // transformed where they are; others go through an aligned copy.
  void transform(FftFrame input, FftFrame output) const;

 private:
  struct Plan;
  std::unique_ptr<Plan> plan_;
};

}  // namespace lumoq::detail

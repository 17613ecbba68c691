// Selects the portable radix-2 FFT as the engine's FFT (the WebAssembly module).

#include "fft_radix2.hpp"

namespace lumoq::detail {

struct FrameFft::Plan {
  Radix2Fft fft;
};

FrameFft::FrameFft() : plan_(std::make_unique<Plan>()) {}
FrameFft::~FrameFft() = default;
bool FrameFft::ready() const { return true; }
void FrameFft::ensure_room(std::size_t /*threads*/) const {}
void FrameFft::transform(FftFrame input, FftFrame output) const {
  plan_->fft.transform(input, output);
}

}  // namespace lumoq::detail

// The engine's FFT natively: FFTW 3, one complex in-place 4096-point plan per analysis.
//
// FFTW's planner (plan creation and destruction) is not thread-safe, and several analyses may
// run at once on different threads, so every planner call here runs under planner_guard(), a
// mutex of this file. Executing a plan (fftw_execute_dft) is thread-safe and runs unguarded.
// Plans are made with FFTW_ESTIMATE: the plan, and with it the last bits of every transform, then
// never depend on timing measurements, so the same samples always give the same words.

#include <fftw3.h>

#include <cstring>
#include <mutex>
#include <new>

#include "frame_fft.hpp"

namespace lumoq::detail {
namespace {

std::mutex& planner_guard() {
  static std::mutex guard;
  return guard;
}

}  // namespace

struct FrameFft::Plan {
  Plan() : buffer(fftw_alloc_complex(FRAME_SIZE)) {
    if (buffer == nullptr) return;
    const std::lock_guard<std::mutex> lock(planner_guard());
    plan =
        fftw_plan_dft_1d(static_cast<int>(FRAME_SIZE), buffer, buffer, FFTW_FORWARD, FFTW_ESTIMATE);
  }
  ~Plan() {
    if (plan != nullptr) {
      const std::lock_guard<std::mutex> lock(planner_guard());
      fftw_destroy_plan(plan);
    }
    fftw_free(buffer);
  }
  Plan(const Plan&) = delete;
  Plan& operator=(const Plan&) = delete;

  fftw_complex* buffer = nullptr;  // the array the plan was made for (fixes its alignment)
  fftw_plan plan = nullptr;
};

// A plan that cannot be made means FFTW had no memory for it.
FrameFft::FrameFft() : plan_(std::make_unique<Plan>()) {
  if (plan_->plan == nullptr) throw std::bad_alloc();
}
FrameFft::~FrameFft() = default;
bool FrameFft::ready() const { return plan_->plan != nullptr; }

void FrameFft::transform(FftFrame frame) const {
  auto* data = reinterpret_cast<fftw_complex*>(frame.data());
  if (fftw_alignment_of(reinterpret_cast<double*>(data)) ==
      fftw_alignment_of(reinterpret_cast<double*>(plan_->buffer))) {
    fftw_execute_dft(plan_->plan, data, data);
    return;
  }
  // A frame whose alignment differs from the plan's goes through an aligned copy.
  alignas(64) fftw_complex copy[FRAME_SIZE];
  std::memcpy(copy, data, sizeof copy);
  fftw_execute_dft(plan_->plan, copy, copy);
  std::memcpy(data, copy, sizeof copy);
}

}  // namespace lumoq::detail

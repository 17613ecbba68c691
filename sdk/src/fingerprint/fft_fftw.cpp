// The engine's FFT natively: FFTW 3, one complex out-of-place 4096-point plan per analysis.
//
// FFTW's planner (plan creation and destruction) is not thread-safe, and several analyses may
// run at once on different threads, so every planner call here runs under planner_guard(), a
// mutex of this file. Executing a plan (fftw_execute_dft) is thread-safe and runs unguarded.
// Plans are made with FFTW_ESTIMATE: the plan, and with it the last bits of every transform, then
// never depend on timing measurements, so the same samples always give the same words.

#include <fftw3.h>
#include <sys/mman.h>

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

// FFTW aborts the process when an allocation of its own fails: in the planner (about 200 KiB in
// small pieces for the first 4096-point plan of a process, far less for later ones) and inside
// each transform (a buffer of up to 260 KiB, allocated and freed again). So the planner only
// runs, and threads only start their transforms, once room for them has just been had: mapped and
// given back. Room is counted in MiB, the step by which the allocator maps more memory when a heap
// cannot grow; the planner asks for 16, since its many small pieces can land in heaps of several
// threads. A run of transforms probes once, for all its threads, before they start: one mapping
// per run rather than one per thread, whose mappings would queue on the process's memory map.
constexpr std::size_t FFTW_ROOM = std::size_t{1} << 20;
constexpr std::size_t PLANNER_USERS = 15;

bool room_for_fftw(std::size_t users) {
  const std::size_t bytes = FFTW_ROOM * (users + 1);
  void* const probe =
      ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (probe == MAP_FAILED) return false;
  ::munmap(probe, bytes);
  return true;
}

}  // namespace

struct FrameFft::Plan {
  Plan() : buffer(fftw_alloc_complex(2 * FRAME_SIZE)) {
    if (buffer == nullptr) return;
    const std::lock_guard<std::mutex> lock(planner_guard());
    if (!room_for_fftw(PLANNER_USERS)) return;
    plan = fftw_plan_dft_1d(static_cast<int>(FRAME_SIZE), buffer, buffer + FRAME_SIZE, FFTW_FORWARD,
                            FFTW_ESTIMATE);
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

  fftw_complex* buffer = nullptr;  // input and output the plan was made for (fix its alignment)
  fftw_plan plan = nullptr;
};

// A plan that cannot be made means FFTW had no memory for it.
FrameFft::FrameFft() : plan_(std::make_unique<Plan>()) {
  if (plan_->plan == nullptr) throw std::bad_alloc();
}
FrameFft::~FrameFft() = default;
bool FrameFft::ready() const { return plan_->plan != nullptr; }

void FrameFft::ensure_room(std::size_t threads) const {
  if (!room_for_fftw(threads)) throw std::bad_alloc();
}

void FrameFft::transform(FftFrame input, FftFrame output) const {
  auto* in = reinterpret_cast<fftw_complex*>(input.data());
  auto* out = reinterpret_cast<fftw_complex*>(output.data());
  const int planned = fftw_alignment_of(reinterpret_cast<double*>(plan_->buffer));
  if (fftw_alignment_of(reinterpret_cast<double*>(in)) == planned &&
      fftw_alignment_of(reinterpret_cast<double*>(out)) == planned) {
    fftw_execute_dft(plan_->plan, in, out);
    return;
  }
  // Frames whose alignment differs from the plan's go through aligned copies.
  alignas(FRAME_ALIGNMENT) fftw_complex copy_in[FRAME_SIZE];
  alignas(FRAME_ALIGNMENT) fftw_complex copy_out[FRAME_SIZE];
  std::memcpy(copy_in, in, sizeof copy_in);
  fftw_execute_dft(plan_->plan, copy_in, copy_out);
  std::memcpy(out, copy_out, sizeof copy_out);
}

}  // namespace lumoq::detail

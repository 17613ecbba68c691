// The native "parallel for": one std::thread per part beyond the first, which runs on the
// calling thread. A thread that cannot be started leaves its part to the calling thread; an
// exception in a part (running out of memory) is passed on to the caller after every thread has
// been joined.

#include <sched.h>

#include <algorithm>
#include <exception>
#include <functional>
#include <thread>
#include <vector>

#include "parallel_for.hpp"

namespace lumoq::detail {
namespace {

constexpr std::size_t MAX_WORKERS = 8;

struct PartRun {
  PartTask task;
  void* context;
  std::size_t part;
  std::exception_ptr failure;

  void operator()() noexcept {
    try {
      task(context, part);
    } catch (...) {
      failure = std::current_exception();
    }
  }
};

struct Ranges {
  RangeTask task;
  void* context;
  std::size_t count;
  std::size_t parts;

  std::size_t begin(std::size_t part) const { return part_begin(count, parts, part); }
};

}  // namespace

std::size_t default_workers() {
  cpu_set_t set;
  CPU_ZERO(&set);
  std::size_t cpus = 0;
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    cpus = static_cast<std::size_t>(CPU_COUNT(&set));
  }
  if (cpus == 0) cpus = std::thread::hardware_concurrency();
  return std::clamp<std::size_t>(cpus, 1, MAX_WORKERS);
}

void run_parts(std::size_t parts, PartTask task, void* context) {
  if (parts == 0) return;
  std::vector<PartRun> runs;
  runs.reserve(parts);
  for (std::size_t part = 0; part < parts; ++part) runs.push_back({task, context, part, nullptr});
  // Reserved before any thread starts, so that only starting a thread can fail below.
  std::vector<std::thread> threads;
  threads.reserve(parts - 1);
  std::vector<PartRun*> left_over;
  left_over.reserve(parts);
  for (std::size_t part = 1; part < parts; ++part) {
    try {
      threads.emplace_back(std::ref(runs[part]));
    } catch (const std::exception&) {
      // No thread (system_error) or no memory for its start (bad_alloc): the threads already
      // running must still be joined, so the part runs here instead.
      left_over.push_back(&runs[part]);
    }
  }
  runs[0]();
  for (PartRun* run : left_over) (*run)();
  for (std::thread& thread : threads) thread.join();
  for (const PartRun& run : runs) {
    if (run.failure) std::rethrow_exception(run.failure);
  }
}

void run_ranges(std::size_t count, std::size_t workers, RangeTask task, void* context) {
  if (count == 0) return;
  Ranges ranges{task, context, count, std::clamp<std::size_t>(workers, 1, count)};
  run_parts(
      ranges.parts,
      [](void* all, std::size_t part) {
        const auto& r = *static_cast<const Ranges*>(all);
        r.task(r.context, r.begin(part), r.begin(part + 1));
      },
      &ranges);
}

}  // namespace lumoq::detail

// The native "parallel for": one std::thread per range beyond the first, which runs on the
// calling thread. A thread that cannot be started leaves its range to the calling thread; an
// exception in a range (running out of memory) is passed on to the caller after every thread has
// been joined.

#include <sched.h>

#include <algorithm>
#include <exception>
#include <functional>
#include <system_error>
#include <thread>
#include <vector>

#include "parallel_for.hpp"

namespace lumoq::detail {
namespace {

constexpr std::size_t MAX_WORKERS = 8;

struct RangeRun {
  RangeTask task;
  void* context;
  std::size_t begin;
  std::size_t end;
  std::exception_ptr failure;

  void operator()() noexcept {
    try {
      task(context, begin, end);
    } catch (...) {
      failure = std::current_exception();
    }
  }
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

void run_ranges(std::size_t count, std::size_t workers, RangeTask task, void* context) {
  if (count == 0) return;
  const std::size_t parts = std::clamp<std::size_t>(workers, 1, count);
  const auto range_begin = [&](std::size_t part) {
    return count / parts * part + std::min(part, count % parts);
  };
  std::vector<RangeRun> runs;
  runs.reserve(parts);
  for (std::size_t part = 0; part < parts; ++part) {
    runs.push_back({task, context, range_begin(part), range_begin(part + 1), nullptr});
  }
  // Reserved before any thread starts, so that only starting a thread can fail below.
  std::vector<std::thread> threads;
  threads.reserve(parts - 1);
  std::vector<RangeRun*> left_over;
  left_over.reserve(parts);
  for (std::size_t part = 1; part < parts; ++part) {
    try {
      threads.emplace_back(std::ref(runs[part]));
    } catch (const std::system_error&) {
      left_over.push_back(&runs[part]);
    }
  }
  runs[0]();
  for (RangeRun* run : left_over) (*run)();
  for (std::thread& thread : threads) thread.join();
  for (const RangeRun& run : runs) {
    if (run.failure) std::rethrow_exception(run.failure);
  }
}

}  // namespace lumoq::detail

// The native "parallel for": one std::thread per range beyond the first, which runs on the
// calling thread. A thread that cannot be started leaves its range to the calling thread.

#include <sched.h>

#include <algorithm>
#include <system_error>
#include <thread>
#include <vector>

#include "parallel_for.hpp"

namespace lumoq::detail {
namespace {

constexpr std::size_t MAX_WORKERS = 8;

}  // namespace

std::size_t default_workers() {
  cpu_set_t set;
  CPU_ZERO(&set);
  std::size_t cpus = 0;
  if (sched_getaffinity(0, sizeof set, &set) == 0) cpus = static_cast<std::size_t>(CPU_COUNT(&set));
  if (cpus == 0) cpus = std::thread::hardware_concurrency();
  return std::clamp<std::size_t>(cpus, 1, MAX_WORKERS);
}

void run_ranges(std::size_t count, std::size_t workers, RangeTask task, void* context) {
  if (count == 0) return;
  const std::size_t parts = std::clamp<std::size_t>(workers, 1, count);
  const auto range_begin = [&](std::size_t part) {
    return count / parts * part + std::min(part, count % parts);
  };
  std::vector<std::thread> threads;
  std::vector<std::size_t> left_over;
  threads.reserve(parts - 1);
  for (std::size_t part = 1; part < parts; ++part) {
    try {
      threads.emplace_back(task, context, range_begin(part), range_begin(part + 1));
    } catch (const std::system_error&) {
      left_over.push_back(part);
    }
  }
  task(context, 0, range_begin(1));
  for (const std::size_t part : left_over) task(context, range_begin(part), range_begin(part + 1));
  for (std::thread& thread : threads) thread.join();
}

}  // namespace lumoq::detail

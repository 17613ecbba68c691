// The serial "parallel for" of the WebAssembly module: one range, on the calling thread.

#include "parallel_for.hpp"

namespace lumoq::detail {

std::size_t default_workers() { return 1; }

void run_parts(std::size_t parts, PartTask task, void* context) {
  for (std::size_t part = 0; part < parts; ++part) task(context, part);
}

void run_ranges(std::size_t count, std::size_t /*workers*/, RangeTask task, void* context) {
  if (count > 0) task(context, 0, count);
}

struct WorkerPool::State {};

WorkerPool::WorkerPool(std::size_t /*workers*/) : workers_(1) {}
WorkerPool::~WorkerPool() = default;

void WorkerPool::run_parts(std::size_t parts, PartTask task, void* context) {
  detail::run_parts(parts, task, context);
}

}  // namespace lumoq::detail

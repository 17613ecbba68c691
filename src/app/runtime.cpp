#include "app/runtime.hpp"

#include <algorithm>

namespace lumoq {

namespace {

std::size_t worker_count(std::size_t asked) {
  if (asked != 0) return asked;
  const std::size_t cores = std::thread::hardware_concurrency();
  return std::clamp<std::size_t>(cores, 2, 4);
}

}  // namespace

Runtime::Runtime() : Runtime(RuntimeSizes{}) {}

Runtime::Runtime(RuntimeSizes sizes)
    : keep_running_(io_.get_executor()), blocking_(std::max<std::size_t>(sizes.blocking, 1)) {
  const std::size_t count = worker_count(sizes.workers);
  try {
    workers_.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
      workers_.emplace_back([this] { io_.run(); });
    }
  } catch (...) {
    // A thread that cannot be started (no memory, no more threads): the ones that did start
    // are stopped and joined, so that the failure reaches the caller as an exception.
    stop_and_join();
    throw;
  }
}

Runtime::~Runtime() { stop_and_join(); }

void Runtime::stop_and_join() noexcept {
  blocking_.stop();
  keep_running_.reset();
  io_.stop();
  for (std::thread& worker : workers_) {
    if (worker.joinable()) worker.join();
  }
  blocking_.join();
}

}  // namespace lumoq

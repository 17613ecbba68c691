#include "runtime/runtime.hpp"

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
    : keep_running_(io_.get_executor()), keep_blocking_(blocking_.get_executor()) {
  try {
    start_threads(worker_count(sizes.workers), std::max<std::size_t>(sizes.blocking, 1));
  } catch (...) {
    // A thread that cannot be started (no memory, no more threads): the ones that did start
    // are stopped and joined, so that the failure reaches the caller as an exception.
    stop_and_join();
    throw;
  }
}

Runtime::~Runtime() { stop_and_join(); }

void Runtime::start_threads(std::size_t workers, std::size_t blocking) {
  threads_.reserve(workers + blocking);
  for (std::size_t i = 0; i < workers; ++i) threads_.emplace_back([this] { io_.run(); });
  for (std::size_t i = 0; i < blocking; ++i) threads_.emplace_back([this] { blocking_.run(); });
}

void Runtime::stop_and_join() noexcept {
  keep_blocking_.reset();
  blocking_.stop();
  keep_running_.reset();
  io_.stop();
  for (std::thread& thread : threads_) {
    if (thread.joinable()) thread.join();
  }
}

}  // namespace lumoq

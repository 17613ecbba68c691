// The native WorkerPool: threads that wait on a condition variable between runs. A run is open
// from the moment its parts are set until the caller has seen every thread that joined it leave;
// only then may the next run change the parts, so no thread ever reads a run that is changing.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "parallel_for.hpp"

namespace lumoq::detail {

struct WorkerPool::State {
  std::mutex mutex;
  std::condition_variable wake;      // a run opened, or the pool is going
  std::condition_variable finished;  // the last thread left the run
  std::vector<std::thread> threads;
  bool started = false;
  bool stopping = false;
  bool open = false;
  std::uint64_t run = 0;  // counts the runs opened
  std::size_t busy = 0;   // threads inside the open run
  // The open run.
  PartTask task = nullptr;
  void* context = nullptr;
  std::size_t parts = 0;
  std::atomic<std::size_t> next{0};
  std::vector<std::exception_ptr> failures;  // one per part

  void take_parts() noexcept {
    for (;;) {
      const std::size_t part = next.fetch_add(1);
      if (part >= parts) return;
      try {
        task(context, part);
      } catch (...) {
        failures[part] = std::current_exception();
      }
    }
  }

  void work() noexcept {
    std::uint64_t seen = 0;
    for (;;) {
      {
        std::unique_lock<std::mutex> lock(mutex);
        wake.wait(lock, [&] { return stopping || (open && run != seen); });
        if (stopping) return;
        seen = run;
        ++busy;
      }
      take_parts();
      const std::lock_guard<std::mutex> lock(mutex);
      if (--busy == 0) finished.notify_one();
    }
  }

  void start(std::size_t count) {
    started = true;
    // Reserved first, so that only starting a thread can fail below.
    threads.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
      try {
        threads.emplace_back([this] { work(); });
      } catch (const std::exception&) {
        return;  // no thread (system_error) or no memory for it: the others share the work
      }
    }
  }
};

WorkerPool::WorkerPool(std::size_t workers)
    : workers_(workers == 0 ? 1 : workers), state_(std::make_unique<State>()) {}

WorkerPool::~WorkerPool() {
  {
    const std::lock_guard<std::mutex> lock(state_->mutex);
    state_->stopping = true;
  }
  state_->wake.notify_all();
  for (std::thread& thread : state_->threads) thread.join();
}

void WorkerPool::run_parts(std::size_t parts, PartTask task, void* context) {
  if (parts == 0) return;
  State& s = *state_;
  if (!s.started && parts > 1 && workers_ > 1) s.start(workers_ - 1);
  s.failures.assign(parts, nullptr);
  {
    const std::lock_guard<std::mutex> lock(s.mutex);
    s.task = task;
    s.context = context;
    s.parts = parts;
    s.next.store(0);
    s.open = true;
    ++s.run;
  }
  s.wake.notify_all();
  s.take_parts();
  {
    std::unique_lock<std::mutex> lock(s.mutex);
    s.finished.wait(lock, [&] { return s.busy == 0; });
    s.open = false;
  }
  for (const std::exception_ptr& failure : s.failures) {
    if (failure) std::rethrow_exception(failure);
  }
}

}  // namespace lumoq::detail

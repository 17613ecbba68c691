#pragma once
// A tiny "parallel for": splits [0, count) into contiguous ranges and runs a task on each.
// Which implementation runs is chosen at link time: parallel_threads.cpp (native, one thread per
// range, or the threads of a WorkerPool) or parallel_serial.cpp (the WebAssembly module,
// everything on the calling thread).
// Callers must make the result independent of how the range is split.

#include <cstddef>
#include <memory>

namespace lumoq::detail {

using RangeTask = void (*)(void* context, std::size_t begin, std::size_t end);
using PartTask = void (*)(void* context, std::size_t part);

// The number of workers worth using on this machine (1 in the serial build).
std::size_t default_workers();

// Runs task(context, begin, end) over ranges that cover [0, count) exactly once, using at most
// `workers` threads (the calling thread included); returns when every range is done.
void run_ranges(std::size_t count, std::size_t workers, RangeTask task, void* context);

// The first index of part `part` when [0, count) is split into `parts` contiguous parts whose
// sizes differ by at most one, the larger first.
inline std::size_t part_begin(std::size_t count, std::size_t parts, std::size_t part) {
  return count / parts * part + (part < count % parts ? part : count % parts);
}

// Runs task(context, part) for every part in [0, parts), each part on one thread (the calling
// thread included); returns when every part is done. A part that fails (an exception) is passed
// on to the caller once all parts have ended.
void run_parts(std::size_t parts, PartTask task, void* context);

// Threads kept for a run of work in many pieces, such as one analysis: started once, at the first
// run that can use them, and joined when the pool goes. Each run hands its parts to the threads
// and the calling thread, and returns when every part is done; a part that fails (an exception)
// is passed on to the caller once all parts have ended. A thread that cannot be started leaves
// its share to the others. One pool serves one caller at a time.
class WorkerPool {
 public:
  // At most `workers` threads, the calling thread included (the serial build uses none).
  explicit WorkerPool(std::size_t workers);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  std::size_t workers() const { return workers_; }
  void run_parts(std::size_t parts, PartTask task, void* context);

  struct State;

 private:
  std::size_t workers_;
  std::unique_ptr<State> state_;
};

// Parts of another stage's work that ride along in a run of the pool, so that two stages share
// one hand-over to the threads instead of taking one each: task(context, part) for every part in
// [0, parts). The empty value has no parts.
struct SharedParts {
  std::size_t parts = 0;
  PartTask task = nullptr;
  void* context = nullptr;
  void run(std::size_t part) const {
    if (part < parts) task(context, part);
  }
};

template <class F>
void parallel_parts(WorkerPool& pool, std::size_t parts, F& body) {
  pool.run_parts(
      parts, [](void* context, std::size_t part) { (*static_cast<F*>(context))(part); }, &body);
}

template <class F>
void parallel_parts(std::size_t parts, F& body) {
  run_parts(
      parts, [](void* context, std::size_t part) { (*static_cast<F*>(context))(part); }, &body);
}

template <class F>
void parallel_for(std::size_t count, std::size_t workers, F& body) {
  run_ranges(
      count, workers,
      [](void* context, std::size_t begin, std::size_t end) {
        (*static_cast<F*>(context))(begin, end);
      },
      &body);
}

}  // namespace lumoq::detail

#pragma once
// The async run time of the command tasks: an io_context run by a few worker threads, and a
// separate pool of blocking threads for file work. Command bodies are coroutines
// (boost::asio::awaitable) started on executor(); blocking work goes through run_blocking()
// (runtime/blocking.hpp) so that no worker thread waits on a file.
//
// The owner (the shell, or a test) keeps the Runtime alive for as long as calls may arrive.
// Destroying it stops both pools and joins their threads; tasks still pending are dropped
// without a reply. Making one throws (std::system_error, std::bad_alloc) when its threads
// cannot be started.

// clang-format off
#include <utility>  // before Asio: Boost 1.74's awaitable.hpp needs std::exchange
// clang-format on
#include <atomic>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <cstddef>
#include <cstdint>
#include <thread>
#include <vector>

namespace lumoq {

struct RuntimeSizes {
  std::size_t workers = 0;   // 0: between 2 and 4, from the machine's cores
  std::size_t blocking = 8;  // threads of the blocking pool
};

class Runtime {
 public:
  using Executor = boost::asio::io_context::executor_type;

  Runtime();
  explicit Runtime(RuntimeSizes sizes);
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // Where command tasks run (co_spawn onto it).
  Executor executor() noexcept { return io_.get_executor(); }
  // Where blocking functions run; use run_blocking() rather than posting here directly.
  boost::asio::io_context& blocking_pool() noexcept { return blocking_; }
  // A positive number, unique within this run time, for naming a task in failure texts.
  std::uint64_t next_task_id() noexcept { return ++task_ids_; }

 private:
  void start_threads(std::size_t workers, std::size_t blocking);
  void stop_and_join() noexcept;

  boost::asio::io_context io_;
  boost::asio::executor_work_guard<Executor> keep_running_;
  // Declared after io_ so that it goes first: its queued functions hold work on io_. An
  // io_context run by threads of our own rather than an asio::thread_pool: a thread_pool that
  // cannot start all its threads waits forever, unwinding, for the ones it did start.
  boost::asio::io_context blocking_;
  boost::asio::executor_work_guard<Executor> keep_blocking_;
  std::vector<std::thread> threads_;  // the workers, then the blocking threads
  std::atomic<std::uint64_t> task_ids_{0};
};

}  // namespace lumoq

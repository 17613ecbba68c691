// clang-format off
#include <utility>  // before Asio: Boost 1.74's awaitable.hpp needs std::exchange
// clang-format on
#include "runtime/runtime.hpp"

#include <gtest/gtest.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/steady_timer.hpp>
#include <future>
#include <regex>
#include <stdexcept>

#include "runtime/blocking.hpp"
#include "support/hang_ceiling.hpp"

namespace lumoq {
namespace {

namespace asio = boost::asio;

// Coroutine functions rather than capturing lambdas: a coroutine's frame must not refer to a
// closure object that is gone by the time it runs.
template <class T, class F>
asio::awaitable<void> blocking_into(std::promise<Result<T>>& done, Runtime& runtime, F function) {
  // The awaitable is made first and awaited on the next line, so no temporary lives inside the
  // co_await expression.
  auto pending = run_blocking(runtime, std::move(function));  // g++ 12: no temporaries in co_await
  done.set_value(co_await std::move(pending));
}

// Starts the function on the runtime and blocks the calling thread until its outcome is set. The
// promise on this stack frame outlives the coroutine because get() waits for set_value.
template <class F>
auto outcome_of(Runtime& runtime, F function) {
  using T = std::invoke_result_t<F&>;
  std::promise<Result<T>> done;
  asio::co_spawn(runtime.executor(), blocking_into<T>(done, runtime, std::move(function)),
                 asio::detached);
  return done.get_future().get();
}

// A coroutine that only fulfils its promise, proving that some worker picked it up.
asio::awaitable<void> signal(std::promise<void>& done) {
  done.set_value();
  co_return;
}

TEST(RunBlocking, GivesTheFunctionsValue) {
  Runtime runtime;
  const Result<int> outcome = outcome_of(runtime, [] { return 42; });
  ASSERT_TRUE(outcome.ok());
  EXPECT_EQ(*outcome, 42);
}

TEST(RunBlocking, AnEscapingExceptionIsTheTasksFailure) {
  Runtime runtime;
  const Result<int> with_message =
      outcome_of(runtime, []() -> int { throw std::runtime_error("disk \"gone\"\n"); });
  ASSERT_FALSE(with_message.ok());
  EXPECT_TRUE(std::regex_match(
      with_message.error(),
      std::regex(R"(task [1-9][0-9]* panicked with message "disk \\"gone\\"\\n")")))
      << with_message.error();
  // A thrown value that carries no message gives the short form without "with message".
  const Result<int> without = outcome_of(runtime, []() -> int { throw 5; });
  ASSERT_FALSE(without.ok());
  EXPECT_TRUE(std::regex_match(without.error(), std::regex("task [1-9][0-9]* panicked")))
      << without.error();
}

// One worker: while a blocking function runs, the worker still serves other tasks.
TEST(RunBlocking, HoldsNoWorkerThreadWhileItRuns) {
  // With a single worker, finishing the other task while the blocking function waits shows that
  // the function runs off the worker thread.
  Runtime runtime(RuntimeSizes{1, 2});
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::promise<Result<int>> blocked;
  asio::co_spawn(runtime.executor(),
                 blocking_into<int>(blocked, runtime,
                                    [released] {
                                      // Blocks until release is set, which happens only after the
                                      // other task has been checked.
                                      released.wait();
                                      return 1;
                                    }),
                 asio::detached);
  std::promise<void> other;
  asio::co_spawn(runtime.executor(), signal(other), asio::detached);
  EXPECT_EQ(other.get_future().wait_for(testing::HANG_CEILING), std::future_status::ready);
  // Releasing before get is needed, since otherwise the wait below would never end.
  release.set_value();
  EXPECT_EQ(blocked.get_future().get().value(), 1);
}

TEST(Runtime, TaskNumbersArePositiveAndUnique) {
  Runtime runtime;
  // Two calls in a row give different numbers, both positive.
  const std::uint64_t first = runtime.next_task_id();
  EXPECT_GT(first, 0u);
  EXPECT_NE(runtime.next_task_id(), first);
}

}  // namespace
}  // namespace lumoq

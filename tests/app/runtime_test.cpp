/*
 * Tests Runtime and run_blocking. outcome_of spawns a coroutine on the runtime's executor that
 * awaits run_blocking, hands the Result through a promise, and blocks the test thread until it is
 * set. The tests check returned values, escaping exceptions turned into "task N panicked" errors,
 * that a blocking call leaves the single worker free, and that task numbers are positive and
 * distinct.
 */
#include "app/runtime.hpp"

#include <gtest/gtest.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/steady_timer.hpp>
#include <future>
#include <regex>
#include <stdexcept>

#include "app/blocking.hpp"

namespace lumoq {
namespace {

namespace asio = boost::asio;

template <class F>
auto outcome_of(Runtime& runtime, F function) {
  using Outcome = decltype(run_blocking(runtime, std::move(function)));
  // The awaitable's value_type is the Result that co_await yields.
  std::promise<typename Outcome::value_type> done;
  asio::co_spawn(
      runtime.executor(),
      [&]() -> asio::awaitable<void> { done.set_value(co_await run_blocking(runtime, function)); },
      asio::detached);
  // get() blocks until the coroutine has set the value, so the reference captures above stay valid
  // for its whole run.
  return done.get_future().get();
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
  // The message is quoted with its quote and newline escaped; the task number must be positive.
  EXPECT_TRUE(std::regex_match(
      with_message.error(),
      std::regex(R"(task [1-9][0-9]* panicked with message "disk \\"gone\\"\\n")")))
      << with_message.error();
  // A thrown int carries no message, so the error ends after "panicked".
  const Result<int> without = outcome_of(runtime, []() -> int { throw 5; });
  ASSERT_FALSE(without.ok());
  EXPECT_TRUE(std::regex_match(without.error(), std::regex("task [1-9][0-9]* panicked")))
      << without.error();
}

// One worker: while a blocking function runs, the worker still serves other tasks.
TEST(RunBlocking, HoldsNoWorkerThreadWhileItRuns) {
  // The test's own comment above says this runtime has one worker.
  Runtime runtime(RuntimeSizes{1, 2});
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::promise<Result<int>> blocked;
  asio::co_spawn(
      runtime.executor(),
      [&]() -> asio::awaitable<void> {
        // released is captured by value, so each copy of the shared future can wait on its own.
        blocked.set_value(co_await run_blocking(runtime, [released] {
          released.wait();
          return 1;
        }));
      },
      asio::detached);
  std::promise<void> other;
  asio::co_spawn(
      runtime.executor(),
      [&]() -> asio::awaitable<void> {
        other.set_value();
        co_return;
      },
      asio::detached);
  // The wait is bounded: if the worker were held, this check fails after 10 s and the release
  // below still frees the blocked call.
  EXPECT_EQ(other.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
  release.set_value();
  EXPECT_EQ(blocked.get_future().get().value(), 1);
}

TEST(Runtime, TaskNumbersArePositiveAndUnique) {
  Runtime runtime;
  const std::uint64_t first = runtime.next_task_id();
  EXPECT_GT(first, 0u);
  // Two calls in a row give different numbers.
  EXPECT_NE(runtime.next_task_id(), first);
}

}  // namespace
}  // namespace lumoq

#pragma once
// Running a blocking function on the run time's blocking pool and awaiting its outcome from a
// command task without holding a worker thread.
//
//   auto pending = run_blocking(runtime, [path] { return something(path); });
//   Result<T> outcome = co_await std::move(pending);
//
// (Make the awaitable a named local first: g++ 12 may destroy the temporaries of a co_await
// expression twice, a lambda with captures for one.)
//
// The outcome is the function's return value, or the failure of the blocking task itself: an
// exception that escaped the function gives "task N panicked with message \"...\"" (or
// "task N panicked" when it carries no message), N being the task's number in the run time.

// clang-format off
#include <utility>  // before Asio: Boost 1.74's awaitable.hpp needs std::exchange
// clang-format on
#include <boost/asio/async_result.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/dispatch.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <exception>
#include <new>
#include <string>
#include <type_traits>
#include <typeinfo>

#include "lumoq/result.hpp"
#include "runtime/runtime.hpp"
#include "runtime/task_failure.hpp"

namespace lumoq {

namespace detail {

template <class T, class F>
Result<T> run_caught(F& function, std::uint64_t task_id) {
  // Made before the task runs: once it has run out of memory, a new text may not be had.
  std::string out_of_memory = panicked_text(task_id, std::bad_alloc().what());
  try {
    return Result<T>(function());
  } catch (const std::bad_alloc& error) {
    if (typeid(error) == typeid(std::bad_alloc)) return fail(std::move(out_of_memory));
    return fail(panicked_text(task_id, error.what()));
  } catch (const std::exception& error) {
    return fail(panicked_text(task_id, error.what()));
  } catch (...) {
    return fail(panicked_text(task_id, nullptr));
  }
}

}  // namespace detail

template <class F, class T = std::invoke_result_t<F&>>
boost::asio::awaitable<Result<T>> run_blocking(Runtime& runtime, F function) {
  const std::uint64_t task_id = runtime.next_task_id();
  auto initiate = [&runtime, task_id, function = std::move(function)](auto handler) mutable {
    auto work = boost::asio::make_work_guard(boost::asio::get_associated_executor(handler));
    boost::asio::post(
        runtime.blocking_pool(), [handler = std::move(handler), work = std::move(work),
                                  function = std::move(function), task_id]() mutable {
          Result<T> outcome = detail::run_caught<T>(function, task_id);
          auto executor = work.get_executor();
          boost::asio::dispatch(
              executor, [handler = std::move(handler), outcome = std::move(outcome)]() mutable {
                handler(std::move(outcome));
              });
        });
  };
  co_return co_await boost::asio::async_initiate<const boost::asio::use_awaitable_t<>,
                                                 void(Result<T>)>(std::move(initiate),
                                                                  boost::asio::use_awaitable);
}

}  // namespace lumoq

#pragma once
// Runs coroutines of the License Manager link to the end on a plain io_context of the test's
// own thread, against the License Manager double.

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <chrono>
#include <nlohmann/json.hpp>
#include <optional>
#include <utility>  // before Asio: Boost 1.74's awaitable.hpp needs std::exchange

#include "lumoq/result.hpp"
#include "manager/manager_link.hpp"

namespace lumoq::testing {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

struct Outcome {
  Result<nlohmann::json> result;
  milliseconds elapsed;
};

template <class T>
boost::asio::awaitable<void> keep(std::optional<T>& into, boost::asio::awaitable<T> job) {
  into.emplace(co_await std::move(job));
}

inline ManagerEndpoint loopback(std::uint16_t port, milliseconds connect = milliseconds(2000)) {
  return ManagerEndpoint{"127.0.0.1", port, connect};
}

inline Outcome exchange(const ManagerEndpoint& endpoint, const nlohmann::json& request,
                        milliseconds answer_timeout) {
  boost::asio::io_context io;
  std::optional<Result<nlohmann::json>> result;
  const Clock::time_point start = Clock::now();
  boost::asio::co_spawn(io, keep(result, ask_manager(endpoint, request, answer_timeout)),
                        boost::asio::detached);
  io.run();
  return Outcome{std::move(*result),
                 std::chrono::duration_cast<milliseconds>(Clock::now() - start)};
}

}  // namespace lumoq::testing

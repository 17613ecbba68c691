#pragma once
// "inspect" and "read_audio": the two commands that work on a dropped file, named by its path.
// All file work runs on the run time's blocking pool.

// clang-format off
#include <utility>  // before Asio: Boost 1.74's awaitable.hpp needs std::exchange
// clang-format on
#include <boost/asio/awaitable.hpp>
#include <cstdint>

#include "call/call.hpp"

namespace lumoq {

class Runtime;

// The largest file that "read_audio" answers; a longer one is refused.
inline constexpr std::uint64_t MAX_READ_BYTES = 1073741824;

boost::asio::awaitable<void> inspect_command(Call call, Runtime& runtime);
boost::asio::awaitable<void> read_audio_command(Call call, Runtime& runtime);

}  // namespace lumoq

#pragma once
// The two commands that talk to LUMOQ License Manager: "manager" and "register".
// Each is one task on the async run time and sends the call's one reply.

#include <memory>
#include <utility>  // before Asio: Boost 1.74's awaitable.hpp needs std::exchange

#include <boost/asio/awaitable.hpp>

#include "call/call.hpp"
#include "commands/command_context.hpp"

namespace lumoq {

boost::asio::awaitable<void> manager_command(Call call,
                                             std::shared_ptr<const CommandContext> context);
boost::asio::awaitable<void> register_command(Call call,
                                              std::shared_ptr<const CommandContext> context);

}  // namespace lumoq

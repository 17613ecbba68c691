#pragma once
// "lookup": reads "hashes" and "fingerprint" and answers the registry's LookupResult.

// clang-format off
#include <utility>  // before Asio: Boost 1.74's awaitable.hpp needs std::exchange
// clang-format on
#include <boost/asio/awaitable.hpp>
#include <memory>

#include "call/call.hpp"
#include "commands/command_context.hpp"

namespace lumoq {

class Runtime;

boost::asio::awaitable<void> lookup_command(Call call, Runtime& runtime,
                                            std::shared_ptr<const CommandContext> context);

}  // namespace lumoq

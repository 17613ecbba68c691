// clang-format off
#include <utility>  // before Asio: Boost 1.74's awaitable.hpp needs std::exchange
// clang-format on
#include "commands/dispatch.hpp"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <exception>
#include <optional>
#include <string_view>

#include "commands/file_commands.hpp"
#include "commands/lookup_command.hpp"
#include "commands/manager_commands.hpp"
#include "runtime/runtime.hpp"
#include "runtime/task_failure.hpp"

namespace lumoq {

namespace {

enum class Command { inspect, read_audio, lookup, manager, register_claim };

// Length first, then the bytes; nothing is trimmed or folded.
std::optional<Command> command_named(std::string_view name) {
  switch (name.size()) {
    case 6:
      if (name == "lookup") return Command::lookup;
      break;
    case 7:
      if (name == "inspect") return Command::inspect;
      if (name == "manager") return Command::manager;
      break;
    case 8:
      if (name == "register") return Command::register_claim;
      break;
    case 10:
      if (name == "read_audio") return Command::read_audio;
      break;
    default:
      break;
  }
  return std::nullopt;
}

boost::asio::awaitable<void> run_body(Command command, Call call, Runtime& runtime,
                                      std::shared_ptr<const CommandContext> context) {
  switch (command) {
    case Command::inspect:
      return inspect_command(std::move(call), runtime);
    case Command::read_audio:
      return read_audio_command(std::move(call), runtime);
    case Command::lookup:
      return lookup_command(std::move(call), runtime, std::move(context));
    case Command::manager:
      return manager_command(std::move(call), std::move(context));
    case Command::register_claim:
      return register_command(std::move(call), std::move(context));
  }
  return manager_command(std::move(call), std::move(context));  // not reached
}

// The task of one call. The body owns the call; should it stop with an exception instead of
// replying, the call is still answered once, with the run time's text for a failed task.
boost::asio::awaitable<void> guarded_task(Command command, Call call, Runtime& runtime,
                                          std::shared_ptr<const CommandContext> context) {
  const std::uint64_t task_id = runtime.next_task_id();
  const auto channel = std::make_shared<ReplyChannel>(std::move(call.reply));
  call.reply = ReplyChannel([channel](Reply reply) { channel->send(std::move(reply)); });
  std::optional<std::string> failure;
  try {
    boost::asio::awaitable<void> body =
        run_body(command, std::move(call), runtime, std::move(context));
    co_await std::move(body);
  } catch (const std::exception& error) {
    failure = panicked_text(task_id, error.what());
  } catch (...) {
    failure = panicked_text(task_id, nullptr);
  }
  if (failure) channel->send(ErrorReply{std::move(*failure)});  // ignored when already sent
}

}  // namespace

bool handle_invoke(Call call, Runtime& runtime, std::shared_ptr<const CommandContext> context) {
  const std::optional<Command> command = command_named(call.command);
  if (!command) return false;
  boost::asio::co_spawn(runtime.executor(),
                        guarded_task(*command, std::move(call), runtime, std::move(context)),
                        boost::asio::detached);
  return true;
}

}  // namespace lumoq

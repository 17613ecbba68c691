// Placeholder until the License Manager link lands: both commands answer with an error.
#include "commands/manager_commands.hpp"

namespace lumoq {

boost::asio::awaitable<void> manager_command(Call call, std::shared_ptr<const CommandContext>) {
  call.reply.send(ErrorReply{"LUMOQ License Manager link is not built yet"});
  co_return;
}

boost::asio::awaitable<void> register_command(Call call, std::shared_ptr<const CommandContext>) {
  call.reply.send(ErrorReply{"LUMOQ License Manager link is not built yet"});
  co_return;
}

}  // namespace lumoq

/*
 * Answers the "lookup" command with exactly one reply. It reads the "hashes" list, then the
 * optional "fingerprint" argument. It then awaits the registry lookup for them and sends either
 * the answer as compact JSON text or the first failure's text.
 */
#include "commands/lookup_command.hpp"

#include "commands/arguments.hpp"
#include "json/json_text.hpp"
#include "registry/lookup.hpp"
#include "runtime/runtime.hpp"

namespace lumoq {

boost::asio::awaitable<void> lookup_command(Call call, Runtime& runtime,
                                            std::shared_ptr<const CommandContext> context) {
  Result<std::vector<std::string>> hashes = read_text_list(call, "hashes");
  // A bad "hashes" ends the call before "fingerprint" is read or the registry is asked.
  if (!hashes) {
    call.reply.send(ErrorReply{hashes.error()});
    co_return;
  }
  Result<std::optional<std::string>> fingerprint = read_optional_text(call, "fingerprint");
  if (!fingerprint) {
    call.reply.send(ErrorReply{fingerprint.error()});
    co_return;
  }
  // Made first, then awaited: g++ 12 may destroy temporaries of a co_await expression twice.
  auto asking =
      lookup(runtime, context->registry, std::move(hashes).value(), std::move(fingerprint).value());
  const Result<nlohmann::json> found = co_await std::move(asking);
  if (found) {
    call.reply.send(JsonReply{write_json(*found)});
  } else {
    call.reply.send(ErrorReply{found.error()});
  }
}

}  // namespace lumoq

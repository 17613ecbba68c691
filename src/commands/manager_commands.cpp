// "manager" and "register": each reads its arguments, makes one exchange with LUMOQ License
// Manager and sends the call's one reply.
#include "commands/manager_commands.hpp"

#include <string>
#include <utility>

#include "commands/arguments.hpp"
#include "json/json_text.hpp"
#include "manager/manager_link.hpp"
#include "manager/manager_messages.hpp"

namespace lumoq {
namespace {

ManagerEndpoint endpoint_of(const CommandContext& context) {
  return ManagerEndpoint{context.manager_host, context.manager_port,
                         context.manager_connect_timeout};
}

// The five arguments in their reading order; the first that fails ends the call.
Result<AttestClaim> read_claim(const Call& call) {
  Result<std::string> path = read_text(call, "path");
  if (!path) return path.failure();
  Result<std::string> title = read_text(call, "title");
  if (!title) return title.failure();
  Result<std::string> kind = read_text(call, "kind");
  if (!kind) return kind.failure();
  Result<std::optional<std::string>> fingerprint = read_optional_text(call, "fingerprint");
  if (!fingerprint) return fingerprint.failure();
  Result<nlohmann::json> reservation = read_any_value(call, "reservation");
  if (!reservation) return reservation.failure();
  return AttestClaim{std::move(*path), std::move(*title), std::move(*kind), std::move(*fingerprint),
                     std::move(*reservation)};
}

}  // namespace

boost::asio::awaitable<void> manager_command(Call call,
                                             std::shared_ptr<const CommandContext> context) {
  // Whatever arguments the page passed are ignored. (The awaitable is made first: g++ 12 may
  // destroy the temporaries of a co_await expression twice.)
  boost::asio::awaitable<Result<nlohmann::json>> exchange =
      ask_manager(endpoint_of(*context), status_request(), context->status_timeout);
  const Result<nlohmann::json> answer = co_await std::move(exchange);
  call.reply.send(JsonReply{write_json(manager_status(answer))});
}

boost::asio::awaitable<void> register_command(Call call,
                                              std::shared_ptr<const CommandContext> context) {
  Result<AttestClaim> claim = read_claim(call);
  if (!claim) {
    call.reply.send(ErrorReply{claim.error()});
    co_return;
  }
  boost::asio::awaitable<Result<nlohmann::json>> exchange = ask_manager(
      endpoint_of(*context), attest_request(std::move(*claim)), context->attest_timeout);
  const Result<nlohmann::json> answer = co_await std::move(exchange);
  if (!answer) {
    call.reply.send(ErrorReply{answer.error()});
    co_return;
  }
  const Result<nlohmann::json> registered = registration_outcome(*answer);
  if (registered) {
    call.reply.send(JsonReply{write_json(*registered)});
  } else {
    call.reply.send(ErrorReply{registered.error()});
  }
}

}  // namespace lumoq

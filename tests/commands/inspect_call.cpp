// lumoq-inspect-call PATH: the "inspect" command as the program runs it (a real run time, the
// dispatcher, the compiled-in context), on one path, in a process of its own, so that a test can
// run it under an address-space limit. The call's reply is printed as one JSON line on stdout:
//   {"result":<the FileReport>}   or   {"error":"<the error text>"}
// Exit 0 once one reply came; 3 when none came within 9 minutes (a hang; the tests give the
// process 10); 4 when the run time could not be made (its exception's text on stderr); 2 on
// wrong usage.

// clang-format off
#include <utility>  // before Asio: Boost 1.74's awaitable.hpp needs std::exchange
// clang-format on
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <variant>

#include "app/default_command_context.hpp"
#include "commands/command_context.hpp"
#include "commands/dispatch.hpp"
#include "runtime/runtime.hpp"

namespace {

constexpr auto kReplyTimeout = std::chrono::minutes(9);

// Where the call's reply lands; the main thread waits on it.
class ReplySlot {
 public:
  void put(lumoq::Reply reply) {
    {
      const std::lock_guard lock(mutex_);
      ++count_;
      if (!reply_) reply_ = std::move(reply);
    }
    arrived_.notify_all();
  }
  // The first reply, or nullopt when none came in time; `count` is how many came by then.
  std::optional<lumoq::Reply> wait(int& count) {
    std::unique_lock lock(mutex_);
    arrived_.wait_for(lock, kReplyTimeout, [this] { return reply_.has_value(); });
    count = count_;
    return std::move(reply_);
  }

 private:
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::optional<lumoq::Reply> reply_;
  int count_ = 0;
};

std::string reply_line(const lumoq::Reply& reply) {
  if (const auto* result = std::get_if<lumoq::JsonReply>(&reply)) {
    return "{\"result\":" + result->text + "}";
  }
  if (const auto* error = std::get_if<lumoq::ErrorReply>(&reply)) {
    return nlohmann::json{{"error", error->text}}.dump();
  }
  return "{\"raw\":null}";  // "inspect" never answers raw bytes
}

int run_call(const std::string& path, lumoq::Runtime& runtime) {
  const auto slot = std::make_shared<ReplySlot>();
  const auto context =
      std::make_shared<const lumoq::CommandContext>(lumoq::default_command_context());
  lumoq::Call call{
      "inspect", nlohmann::json{{"path", path}},
      lumoq::ReplyChannel([slot](lumoq::Reply reply) { slot->put(std::move(reply)); })};
  if (!lumoq::handle_invoke(std::move(call), runtime, context)) return 2;
  int count = 0;
  const std::optional<lumoq::Reply> reply = slot->wait(count);
  if (!reply) return 3;
  const std::string line = reply_line(*reply);
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  return std::fflush(stdout) == 0 && count == 1 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: lumoq-inspect-call PATH\n", stderr);
    return 2;
  }
  std::optional<lumoq::Runtime> runtime;
  try {
    runtime.emplace();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 4;
  }
  const int status = run_call(argv[1], *runtime);
  // With no reply the analysis may still be running, and the run time would wait for it.
  if (status == 3) std::_Exit(status);
  return status;
}

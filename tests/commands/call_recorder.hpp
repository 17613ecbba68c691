#pragma once
// Test helper: makes a Call whose reply channel records every reply it delivers, and waits
// for them.

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "call/call.hpp"
#include "support/hang_ceiling.hpp"

namespace lumoq::testing {

class ReplyLog {
 public:
  void add(Reply reply) {
    {
      const std::lock_guard lock(mutex_);
      replies_.push_back(std::move(reply));
    }
    changed_.notify_all();
  }

  // Takes the first reply once it has come (nullopt when none came before the ceiling); count()
  // still counts it.
  std::optional<Reply> wait(std::chrono::milliseconds limit = HANG_CEILING) {
    std::unique_lock lock(mutex_);
    if (!changed_.wait_for(lock, limit, [this] { return !replies_.empty(); })) {
      return std::nullopt;
    }
    return std::move(replies_.front());  // a raw reply may hold 1 GiB: no copy
  }

  std::size_t count() {
    const std::lock_guard lock(mutex_);
    return replies_.size();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Reply> replies_;
};

inline Call make_call(std::string command, Arguments arguments,
                      const std::shared_ptr<ReplyLog>& log) {
  return Call{std::move(command), std::move(arguments),
              ReplyChannel([log](Reply reply) { log->add(std::move(reply)); })};
}

// The text of an error reply, or a marker naming the other form.
inline std::string error_text(const std::optional<Reply>& reply) {
  if (!reply) return "<no reply>";
  if (const auto* error = std::get_if<ErrorReply>(&*reply)) return error->text;
  return std::holds_alternative<JsonReply>(*reply) ? "<json reply>" : "<raw reply>";
}

inline std::string json_text(const std::optional<Reply>& reply) {
  if (!reply) return "<no reply>";
  if (const auto* result = std::get_if<JsonReply>(&*reply)) return result->text;
  if (const auto* error = std::get_if<ErrorReply>(&*reply)) return "<error: " + error->text + ">";
  return "<raw reply>";
}

}  // namespace lumoq::testing

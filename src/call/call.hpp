#pragma once
// One call of a native command from the page, as the shell hands it over, and its one reply.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

namespace lumoq {

using Bytes = std::vector<std::uint8_t>;

// The three reply forms the page can receive.
struct JsonReply {
  std::string text;  // the JSON text of the result value
};
struct RawReply {
  Bytes bytes;  // "read_audio" only
};
struct ErrorReply {
  std::string text;  // sent to the page as a JSON string
};
using Reply = std::variant<JsonReply, RawReply, ErrorReply>;

// One-shot: the first send() delivers, any later one is ignored. Dropping a channel that never
// sent delivers nothing (the shell then answers, or the call stays unanswered by design).
class ReplyChannel {
 public:
  using Sink = std::function<void(Reply)>;
  ReplyChannel() = default;
  explicit ReplyChannel(Sink sink) : sink_(std::make_unique<Sink>(std::move(sink))) {}

  void send(Reply reply) {
    if (!sink_) return;
    const std::unique_ptr<Sink> sink = std::move(sink_);
    (*sink)(std::move(reply));
  }
  bool sent() const { return !sink_; }

 private:
  std::unique_ptr<Sink> sink_;
};

// The arguments are a JSON value (normally an object keyed by argument name) or a raw payload.
using Arguments = std::variant<nlohmann::json, Bytes>;

struct Call {
  std::string command;
  Arguments arguments;
  ReplyChannel reply;
};

}  // namespace lumoq

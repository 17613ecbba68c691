#pragma once
// Large binary replies, held until the page has fetched them piece by piece.
//
// The web view reads a custom-scheme response in small steps, so one response of hundreds of
// MiB takes seconds; the same bytes as several responses fetched side by side arrive several
// times faster. A binary reply larger than one piece is therefore kept here under a random
// identifier, and the page fetches its pieces. Each piece is handed out once and refers to the
// held bytes without copying them; the reply is released when its last piece has gone out, or
// when the page has left it alone for too long.
//
// Used on the GTK main thread only.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "lumoq/result.hpp"

namespace lumoq::shell {

// Bytes that stay alive while `owner` does.
struct HeldBytes {
  std::shared_ptr<const void> owner;
  const std::uint8_t* data = nullptr;
  std::size_t size = 0;
};

class ReplyPieces {
 public:
  using Clock = std::chrono::steady_clock;
  using IdSource = std::function<Result<std::string>()>;

  ReplyPieces(std::size_t piece_size, IdSource ids) : piece_size_(piece_size), ids_(ids) {}

  std::size_t piece_size() const { return piece_size_; }

  // Keeps the bytes; returns the JSON text the page needs to fetch them:
  // {"id":"…","piece":<piece size>,"size":<total>}.
  Result<std::string> hold(std::vector<std::uint8_t> bytes, Clock::time_point now);

  // Piece `index` of reply `id`, once; null for an unknown id, an index out of range or a
  // piece already taken.
  std::optional<HeldBytes> take(const std::string& id, std::size_t index, Clock::time_point now);

  // Releases every reply untouched since before `now - idle`.
  void release_idle(Clock::time_point now, Clock::duration idle);

  std::size_t held() const { return replies_.size(); }

 private:
  struct Held {
    std::shared_ptr<const std::vector<std::uint8_t>> bytes;
    std::vector<bool> taken;
    std::size_t left = 0;
    Clock::time_point touched;
  };
  std::size_t piece_size_;
  IdSource ids_;
  std::map<std::string, Held, std::less<>> replies_;
};

}  // namespace lumoq::shell

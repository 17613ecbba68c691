/*
 * Stores each reply's bytes behind a shared pointer with a taken flag per piece, a count of pieces
 * left and a last-touched time; take hands out views sharing that pointer, and release_idle drops
 * replies by age.
 */
#include "shell/bridge/reply_pieces.hpp"

#include <algorithm>
#include <utility>

namespace lumoq::shell {

Result<std::string> ReplyPieces::hold(std::vector<std::uint8_t> bytes, Clock::time_point now) {
  Result<std::string> id = ids_();
  if (!id) return id;
  const std::size_t size = bytes.size();
  // Rounds up: 5 MiB with 2 MiB pieces gives 3 pieces, the last one 1 MiB.
  const std::size_t count = (size + piece_size_ - 1) / piece_size_;
  Held held{std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes)),
            std::vector<bool>(count, false), count, now};
  // An id already held is replaced by the new bytes.
  replies_.insert_or_assign(*id, std::move(held));
  return "{\"id\":\"" + *id + "\",\"piece\":" + std::to_string(piece_size_) +
         ",\"size\":" + std::to_string(size) + "}";
}

std::optional<HeldBytes> ReplyPieces::take(const std::string& id, std::size_t index,
                                           Clock::time_point now) {
  const auto found = replies_.find(id);
  if (found == replies_.end()) return std::nullopt;
  Held& held = found->second;
  if (index >= held.taken.size() || held.taken[index]) return std::nullopt;
  held.taken[index] = true;
  held.touched = now;
  // Piece 2 with 2 MiB pieces starts at 4 MiB; min clips the last piece to what remains.
  const std::size_t offset = index * piece_size_;
  HeldBytes piece{held.bytes, held.bytes->data() + offset,
                  std::min(piece_size_, held.bytes->size() - offset)};
  if (--held.left == 0) replies_.erase(found);  // the piece keeps the bytes alive meanwhile
  return piece;
}

void ReplyPieces::release_idle(Clock::time_point now, Clock::duration idle) {
  // A reply touched exactly `idle` ago is kept; only strictly older ones go.
  std::erase_if(replies_, [&](const auto& entry) { return now - entry.second.touched > idle; });
}

}  // namespace lumoq::shell

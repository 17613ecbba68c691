#pragma once
// The size limit on single incoming WebSocket frames. Beast limits only whole messages, so the
// License Manager's stream watches the bytes it receives: first the handshake answer up to its
// blank line, then every frame header, skipping the payloads. A frame that announces more than
// FRAME_LIMIT payload bytes ends the connection.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace lumoq::manager_detail {

inline constexpr std::uint64_t FRAME_LIMIT = std::uint64_t{16} * 1024 * 1024;

class FrameLimit {
 public:
  // Takes the next received bytes. Nothing: all of them may pass. Otherwise the number of them
  // that come before the first frame over the limit (its header may have begun in an earlier
  // chunk, so this can be 0); from then on every call gives 0.
  std::optional<std::size_t> scan(std::string_view bytes);
  bool exceeded() const noexcept { return exceeded_; }

 private:
  bool take_header_byte(std::uint8_t byte);

  bool exceeded_ = false;
  int head_matched_ = 0;  // of the "\r\n\r\n" that ends the handshake answer; 4 once seen
  std::uint8_t header_[14] = {};
  std::size_t header_size_ = 0;
  std::uint64_t payload_left_ = 0;
};

}  // namespace lumoq::manager_detail

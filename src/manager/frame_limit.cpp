#include "manager/frame_limit.hpp"

#include <algorithm>

namespace lumoq::manager_detail {
namespace {

constexpr std::string_view HEAD_END = "\r\n\r\n";

// The header's full size once its first two bytes are known: the 7-bit length may be followed
// by a 16-bit or 64-bit length, then by a masking key.
std::size_t header_size_of(const std::uint8_t* header) {
  const std::uint8_t short_length = header[1] & 0x7F;
  const std::size_t extended = short_length == 126 ? 2 : short_length == 127 ? 8 : 0;
  return 2 + extended + ((header[1] & 0x80) != 0 ? 4 : 0);
}

std::uint64_t payload_length_of(const std::uint8_t* header) {
  const std::uint8_t short_length = header[1] & 0x7F;
  if (short_length < 126) return short_length;
  const std::size_t extended = short_length == 126 ? 2 : 8;
  std::uint64_t length = 0;
  for (std::size_t i = 0; i < extended; ++i) length = (length << 8) | header[2 + i];
  return length;
}

}  // namespace

std::optional<std::size_t> FrameLimit::scan(std::string_view bytes) {
  if (exceeded_) return 0;
  std::size_t at = 0;
  std::size_t frame_start = 0;  // where the header being read began in this chunk
  while (at < bytes.size()) {
    const auto byte = static_cast<std::uint8_t>(bytes[at]);
    if (head_matched_ < 4) {
      const auto matches = static_cast<std::uint8_t>(HEAD_END[head_matched_]) == byte;
      head_matched_ = matches ? head_matched_ + 1 : byte == '\r' ? 1 : 0;
      ++at;
    } else if (payload_left_ > 0) {
      const std::uint64_t skipped = std::min<std::uint64_t>(payload_left_, bytes.size() - at);
      at += static_cast<std::size_t>(skipped);
      payload_left_ -= skipped;
    } else {
      if (header_size_ == 0) frame_start = at;
      ++at;
      if (!take_header_byte(byte)) return frame_start;
    }
  }
  return std::nullopt;
}

// False once the completed header announces more than FRAME_LIMIT payload bytes.
bool FrameLimit::take_header_byte(std::uint8_t byte) {
  header_[header_size_++] = byte;
  if (header_size_ < 2 || header_size_ < header_size_of(header_)) return true;
  const std::uint64_t length = payload_length_of(header_);
  header_size_ = 0;
  if (length > FRAME_LIMIT) {
    exceeded_ = true;
    return false;
  }
  payload_left_ = length;
  return true;
}

}  // namespace lumoq::manager_detail

#pragma once
// WebSocket frames as the License Manager double writes and reads them, written out by hand so
// the double can send exactly what a test asks for (a ping first, a split message, a frame
// before the request) and see exactly what the client sent.

#include <cstdint>
#include <string>
#include <string_view>

namespace lumoq::testing {

enum class Opcode : std::uint8_t {
  continuation = 0x0,
  text = 0x1,
  binary = 0x2,
  close = 0x8,
  ping = 0x9,
  pong = 0xA,
};

struct WsFrame {
  bool fin = true;
  Opcode opcode = Opcode::text;
  bool masked = false;
  std::string payload;  // unmasked
};

WsFrame text_frame(std::string payload, bool fin = true);
WsFrame continuation_frame(std::string payload, bool fin = true);
WsFrame binary_frame(std::string payload);
WsFrame ping_frame(std::string payload = "are you there");
WsFrame pong_frame(std::string payload = "here");
WsFrame close_frame();  // status 1000

// A server's frame on the wire (never masked).
std::string encode_frame(const WsFrame& frame);

// How many bytes the frame at the start of data needs in all (header and payload), or 0 while
// the header itself is incomplete.
std::size_t frame_size(std::string_view data);
// Decodes the complete frame at the start of data (frame_size(data) bytes), unmasking it.
WsFrame decode_frame(std::string_view data);

// The Sec-WebSocket-Accept value for a Sec-WebSocket-Key.
std::string websocket_accept(std::string_view key);

}  // namespace lumoq::testing

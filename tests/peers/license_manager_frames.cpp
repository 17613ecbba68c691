/*
 * Builds and parses single WebSocket frames by hand for the License Manager double. The frame
 * makers fill a WsFrame, and encode_frame turns it into the unmasked bytes a server sends.
 * frame_size and decode_frame read client frames from a growing buffer: a reader calls frame_size
 * first and calls decode_frame only once that many bytes are present. websocket_accept computes
 * the handshake answer for a client's key.
 */
#include "peers/license_manager_frames.hpp"

#include <openssl/evp.h>

#include <array>

namespace lumoq::testing {

WsFrame text_frame(std::string payload, bool fin) {
  return WsFrame{fin, Opcode::text, false, std::move(payload)};
}
WsFrame continuation_frame(std::string payload, bool fin) {
  return WsFrame{fin, Opcode::continuation, false, std::move(payload)};
}
WsFrame binary_frame(std::string payload) {
  return WsFrame{true, Opcode::binary, false, std::move(payload)};
}
WsFrame ping_frame(std::string payload) {
  return WsFrame{true, Opcode::ping, false, std::move(payload)};
}
WsFrame pong_frame(std::string payload) {
  return WsFrame{true, Opcode::pong, false, std::move(payload)};
}
// The payload is the two-byte big-endian close status, 1000 as the header says.
WsFrame close_frame() { return WsFrame{true, Opcode::close, false, std::string("\x03\xe8", 2)}; }

std::string encode_frame(const WsFrame& frame) {
  std::string out;
  // The first byte carries the FIN bit on top and the opcode in the low four bits; the mask bit in
  // the second byte is never set.
  out.push_back(static_cast<char>((frame.fin ? 0x80 : 0x00) | static_cast<int>(frame.opcode)));
  const std::uint64_t length = frame.payload.size();
  if (length < 126) {
    out.push_back(static_cast<char>(length));
  } else if (length <= 0xFFFF) {
    // Example: a 300-byte payload gives 126, then 0x01 and 0x2C, the length in two big-endian
    // bytes.
    out.push_back(126);
    for (int shift = 8; shift >= 0; shift -= 8) out.push_back(static_cast<char>(length >> shift));
  } else {
    out.push_back(127);
    for (int shift = 56; shift >= 0; shift -= 8) out.push_back(static_cast<char>(length >> shift));
  }
  return out + frame.payload;
}

namespace {

std::uint8_t byte_at(std::string_view data, std::size_t at) {
  return static_cast<std::uint8_t>(data[at]);
}

struct Header {
  std::size_t header_size = 0;
  std::uint64_t length = 0;
};

// Zero header_size: the header is not complete yet.
Header parse_header(std::string_view data) {
  // The header size counts the two fixed bytes, the 2 or 8 extended length bytes and the 4-byte
  // mask key: a masked frame with a 5-byte payload needs 6 header bytes, one with a 200-byte
  // payload needs 8.
  if (data.size() < 2) return {};
  const bool masked = (byte_at(data, 1) & 0x80) != 0;
  const std::uint8_t short_length = byte_at(data, 1) & 0x7F;
  std::size_t extra = short_length == 126 ? 2 : short_length == 127 ? 8 : 0;
  const std::size_t size = 2 + extra + (masked ? 4 : 0);
  if (data.size() < size) return {};
  std::uint64_t length = short_length;
  if (extra != 0) {
    length = 0;
    // Extended lengths are big-endian, so each new byte shifts the earlier ones up by eight bits.
    for (std::size_t i = 0; i < extra; ++i) length = (length << 8) | byte_at(data, 2 + i);
  }
  return Header{size, length};
}

}  // namespace

std::size_t frame_size(std::string_view data) {
  const Header header = parse_header(data);
  return header.header_size == 0 ? 0 : header.header_size + header.length;
}

// Precondition: data holds at least frame_size(data) bytes. The mask key is the last four header
// bytes, and payload byte i is XORed with key byte i mod 4.
WsFrame decode_frame(std::string_view data) {
  const Header header = parse_header(data);
  WsFrame frame;
  frame.fin = (byte_at(data, 0) & 0x80) != 0;
  frame.opcode = static_cast<Opcode>(byte_at(data, 0) & 0x0F);
  frame.masked = (byte_at(data, 1) & 0x80) != 0;
  frame.payload = std::string(data.substr(header.header_size, header.length));
  if (frame.masked) {
    const std::string_view key = data.substr(header.header_size - 4, 4);
    for (std::size_t i = 0; i < frame.payload.size(); ++i) frame.payload[i] ^= key[i % 4];
  }
  return frame;
}

std::string websocket_accept(std::string_view key) {
  // The key is joined with the fixed WebSocket GUID and hashed with SHA-1; the 20-byte digest
  // Base64-encodes into 28 characters, well within the 64-byte buffer.
  const std::string input = std::string(key) + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int digest_size = 0;
  EVP_Digest(input.data(), input.size(), digest.data(), &digest_size, EVP_sha1(), nullptr);
  std::array<unsigned char, 64> text{};
  const int text_size = EVP_EncodeBlock(text.data(), digest.data(), static_cast<int>(digest_size));
  return std::string(reinterpret_cast<const char*>(text.data()),
                     static_cast<std::size_t>(text_size));
}

}  // namespace lumoq::testing

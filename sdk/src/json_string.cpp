/*
 * Encodes arbitrary bytes as a JSON string literal without losing any of them, and checks or
 * measures UTF-8 along the way. utf8_sequence_length is the shared step: is_valid_utf8 walks a
 * text with it, and json_string_literal uses it to decide, at each position, whether to copy a
 * sequence, escape one ASCII byte, or escape one byte that is not valid UTF-8. escaped_byte maps
 * such an escape unit back to its byte.
 */
#include "lumoq/json_string.hpp"

namespace lumoq {

namespace {

constexpr char HEX[] = "0123456789abcdef";

void append_unit_escape(std::string& out, unsigned unit) {
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out += HEX[(unit >> shift) & 0xF];
}

}  // namespace

// The length (1 to 4) of the well-formed UTF-8 sequence starting at `at`, or 0 when none starts
// there; `at` must be inside the text. For C3 A9 the code becomes (0x03 << 6) | 0x29 = 0xE9, so
// the result is 2.
std::size_t utf8_sequence_length(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  std::uint32_t code = 0;
  // Starting the two-byte range at 0xC2 rejects overlong two-byte forms, since C0 and C1 could
  // only encode values below 0x80.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text is treated as invalid.
  if (text.size() - at < length) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    const auto next = static_cast<unsigned char>(text[at + k]);
    if ((next & 0xC0) != 0x80) return 0;
    code = (code << 6) | (next & 0x3F);
  }
  const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
  // E0 80 80 is rejected as overlong, ED A0 80 is rejected as a surrogate (0xD800), and F4 90 80
  // 80 is rejected as 0x110000.
  if (overlong || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

bool is_valid_utf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = utf8_sequence_length(text, i);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

// ASCII reaches length 1 and goes through the switch, longer sequences are copied as they are, and
// an invalid byte is written as one escape unit.
std::string json_string_literal(std::string_view bytes) {
  std::string out;
  // The two extra bytes are for the quotes; escapes grow the string past this.
  out.reserve(bytes.size() + 2);
  out += '"';
  for (std::size_t i = 0; i < bytes.size();) {
    const std::size_t length = utf8_sequence_length(bytes, i);
    const auto byte = static_cast<unsigned char>(bytes[i]);
    if (length == 0) {
      append_unit_escape(out, 0xDC00 | byte);
      ++i;
      continue;
    }
    if (length > 1) {
      out.append(bytes, i, length);
      i += length;
      continue;
    }
    switch (byte) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (byte < 0x20) {
          append_unit_escape(out, byte);
        } else {
          out += static_cast<char>(byte);
        }
    }
    ++i;
  }
  out += '"';
  return out;
}

// Returns a byte only for units in 0xDC80..0xDCFF, the range json_string_literal uses for invalid
// bytes; every other unit gives no value.
std::optional<char> escaped_byte(std::uint32_t unit) {
  if (unit < 0xDC80 || unit > 0xDCFF) return std::nullopt;
  return static_cast<char>(unit & 0xFF);
}

}  // namespace lumoq

#pragma once
// Strings of bytes in JSON text, kept byte for byte. A path on Linux is any bytes except NUL, while
// JSON text and the page's strings hold Unicode text. Every byte that is not part of a valid UTF-8
// sequence travels as a lone low surrogate U+DC80-U+DCFF, the escape \udcXX standing for byte XX:
// a file name in a legacy encoding (Latin-1 "caf\xe9") goes out as "caf\udce9", the page keeps
// the lone surrogate (its JSON writer gives the same escape back), and the reader that admits
// these escapes turns it into the byte again. Valid UTF-8 is written as itself.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lumoq {

// The length (1 to 4) of the valid UTF-8 sequence that starts at text[at], or 0 when none does:
// a continuation byte, a truncated sequence, an overlong form, a surrogate, or beyond U+10FFFF.
std::size_t utf8_sequence_length(std::string_view text, std::size_t at);

bool is_valid_utf8(std::string_view text);

// The JSON string literal of `bytes`, quotation marks included: the quotation mark, the
// backslash and the control characters escaped (\b \f \n \r \t, others as \u00XX), each byte
// that is no part of valid UTF-8 as \udcXX (lower-case hex digits), everything else as itself.
std::string json_string_literal(std::string_view bytes);

// The byte that the code unit of a \u escape stands for: U+DC80-U+DCFF give 0x80-0xFF; any other
// code unit stands for no byte.
std::optional<char> escaped_byte(std::uint32_t unit);

}  // namespace lumoq

#pragma once
// JSON text in and out. Values are nlohmann::json: objects keep their keys in ascending byte
// order, and integers stay apart from numbers written with a fraction or an exponent.

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "lumoq/result.hpp"

namespace lumoq {

// How a reader takes a \u escape of U+DC80-U+DCFF that is no part of a surrogate pair: refused
// like every lone surrogate ("lone leading surrogate in hex escape"), or read as the byte it
// stands for (lumoq/json_string.hpp), for texts that come from the page and may carry the
// bytes of a path that is not UTF-8.
enum class ByteEscapes { refused, read };

// One JSON document (white space around it allowed, nesting up to 128 levels). Failures read
// like "expected value at line 1 column 1", "trailing characters at line 1 column 4",
// "EOF while parsing a value at line 1 column 0".
Result<nlohmann::json> parse_json(std::string_view text,
                                  ByteEscapes escapes = ByteEscapes::refused);

// Compact text (no white space), keys in ascending byte order; never throws. A string's bytes
// that are not UTF-8 are written as byte escapes, which a reader with ByteEscapes::read takes
// back as the same bytes.
std::string write_json(const nlohmann::json& value);

}  // namespace lumoq

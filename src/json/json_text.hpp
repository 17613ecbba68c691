#pragma once
// JSON text in and out. Values are nlohmann::json: objects keep their keys in ascending byte
// order, and integers stay apart from numbers written with a fraction or an exponent.

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "lumoq/result.hpp"

namespace lumoq {

// One JSON document (white space around it allowed, nesting up to 128 levels). Failures read
// like "expected value at line 1 column 1", "trailing characters at line 1 column 4",
// "EOF while parsing a value at line 1 column 0".
Result<nlohmann::json> parse_json(std::string_view text);

// Compact text (no white space), keys in ascending byte order; never throws.
std::string write_json(const nlohmann::json& value);

}  // namespace lumoq

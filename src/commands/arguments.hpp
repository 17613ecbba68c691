#pragma once
// Reading one named argument of a call. Each failure is the argument error text the page sees:
// "invalid args `KEY` for command `COMMAND`: REASON" (COMMAND is call.command).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "call/call.hpp"
#include "lumoq/result.hpp"

namespace lumoq {

Result<std::string> read_text(const Call& call, std::string_view key);
Result<std::vector<std::string>> read_text_list(const Call& call, std::string_view key);
// Absent key or null: no value.
Result<std::optional<std::string>> read_optional_text(const Call& call, std::string_view key);
// Any JSON value, null included; only an absent key fails.
Result<nlohmann::json> read_any_value(const Call& call, std::string_view key);

}  // namespace lumoq

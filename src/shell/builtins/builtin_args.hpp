#pragma once
// Reading a built-in command's arguments by name from its JSON argument object. A failure is
// the text the page gets: "invalid args `KEY` for command `COMMAND`: REASON", the reason being
// "command COMMAND missing required key KEY" or "invalid type: WHAT, expected WANTED".

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lumoq/result.hpp"

namespace lumoq::shell {

// A resource's number in its window's table.
using ResourceId = std::uint32_t;

class BuiltinArgs {
 public:
  BuiltinArgs(std::string_view command, const nlohmann::json& value)
      : command_(command), value_(value) {}

  std::string_view command() const { return command_; }
  bool has(std::string_view key) const;  // present and not null
  // Any JSON value as it is; null when absent.
  nlohmann::json any(std::string_view key) const;

  Result<std::string> text(std::string_view key) const;
  Result<std::optional<std::string>> optional_text(std::string_view key) const;
  Result<double> number(std::string_view key) const;
  Result<std::optional<double>> optional_number(std::string_view key) const;
  Result<bool> flag(std::string_view key) const;
  Result<std::optional<bool>> optional_flag(std::string_view key) const;
  Result<ResourceId> rid(std::string_view key) const;
  Result<std::optional<ResourceId>> optional_rid(std::string_view key) const;
  Result<std::vector<std::string>> texts(std::string_view key) const;
  Result<std::vector<ResourceId>> rids(std::string_view key) const;
  Result<std::vector<std::uint8_t>> bytes(std::string_view key) const;  // numbers 0 to 255
  Result<std::uint32_t> count(std::string_view key) const;              // 0 to 2^32 - 1

 private:
  const nlohmann::json* find(std::string_view key) const;
  Failure missing(std::string_view key) const;
  Failure wrong(std::string_view key, const nlohmann::json& met, std::string_view wanted) const;
  Result<const nlohmann::json*> required(std::string_view key) const;

  std::string_view command_;
  const nlohmann::json& value_;
};

}  // namespace lumoq::shell

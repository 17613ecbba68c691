/*
 * Reads typed arguments out of a built-in command's JSON object. Each typed getter first goes
 * through required, which reports a missing key, then checks the JSON type and builds the
 * wrong-type text with describe. The optional_ getters treat absent and null alike as empty and
 * otherwise defer to their required getter. Whole numbers are read as doubles and range-checked by
 * whole_in before being cast.
 */
#include "shell/builtins/builtin_args.hpp"

#include <cmath>

namespace lumoq::shell {

namespace {

std::string describe(const nlohmann::json& value) {
  // E.g. a number 3.5 is described as "number `3.5`" and null as "null `null`"; sequences and maps
  // are not dumped.
  if (value.is_string()) return "string \"" + value.get<std::string>() + "\"";
  if (value.is_array()) return "a sequence";
  if (value.is_object()) return "a map";
  return std::string(value.type_name()) + " `" + value.dump() + "`";
}

// True only for a finite, non-negative, integral number no greater than high: 7 passes for 255,
// while 7.5, -1 and 256 fail.
bool whole_in(const nlohmann::json& value, double high) {
  if (!value.is_number()) return false;
  const double number = value.get<double>();
  return std::isfinite(number) && number >= 0 && number <= high && std::floor(number) == number;
}

}  // namespace

const nlohmann::json* BuiltinArgs::find(std::string_view key) const {
  // Arguments that are not an object have no keys, so every required getter reports them missing.
  if (!value_.is_object()) return nullptr;
  const auto at = value_.find(std::string(key));
  return at == value_.end() ? nullptr : &*at;
}

bool BuiltinArgs::has(std::string_view key) const {
  const nlohmann::json* value = find(key);
  // A key present with null counts as absent here, but required still finds it: {"event":null}
  // fails text with "invalid type: null `null`, expected a string".
  return value && !value->is_null();
}

nlohmann::json BuiltinArgs::any(std::string_view key) const {
  const nlohmann::json* value = find(key);
  return value ? *value : nlohmann::json();
}

Failure BuiltinArgs::missing(std::string_view key) const {
  // For key path of command x this gives "invalid args `path` for command `x`: command x missing
  // required key path".
  const std::string k(key), c(command_);
  return fail("invalid args `" + k + "` for command `" + c + "`: command " + c +
              " missing required key " + k);
}

Failure BuiltinArgs::wrong(std::string_view key, const nlohmann::json& met,
                           std::string_view wanted) const {
  return fail("invalid args `" + std::string(key) + "` for command `" + std::string(command_) +
              "`: invalid type: " + describe(met) + ", expected " + std::string(wanted));
}

Result<const nlohmann::json*> BuiltinArgs::required(std::string_view key) const {
  const nlohmann::json* value = find(key);
  if (!value) return missing(key);
  return value;
}

Result<std::string> BuiltinArgs::text(std::string_view key) const {
  Result<const nlohmann::json*> value = required(key);
  if (!value) return value.failure();
  if (!(*value)->is_string()) return wrong(key, **value, "a string");
  return (*value)->get<std::string>();
}

Result<std::optional<std::string>> BuiltinArgs::optional_text(std::string_view key) const {
  // Absent or null gives an empty optional; any other value must be a string.
  if (!has(key)) return std::optional<std::string>();
  Result<std::string> value = text(key);
  if (!value) return value.failure();
  return std::optional<std::string>(std::move(*value));
}

Result<double> BuiltinArgs::number(std::string_view key) const {
  Result<const nlohmann::json*> value = required(key);
  if (!value) return value.failure();
  if (!(*value)->is_number()) return wrong(key, **value, "a number");
  return (*value)->get<double>();
}

Result<std::optional<double>> BuiltinArgs::optional_number(std::string_view key) const {
  if (!has(key)) return std::optional<double>();
  Result<double> value = number(key);
  if (!value) return value.failure();
  return std::optional<double>(*value);
}

Result<bool> BuiltinArgs::flag(std::string_view key) const {
  Result<const nlohmann::json*> value = required(key);
  if (!value) return value.failure();
  if (!(*value)->is_boolean()) return wrong(key, **value, "a boolean");
  return (*value)->get<bool>();
}

Result<std::optional<bool>> BuiltinArgs::optional_flag(std::string_view key) const {
  if (!has(key)) return std::optional<bool>();
  Result<bool> value = flag(key);
  if (!value) return value.failure();
  return std::optional<bool>(*value);
}

Result<std::uint32_t> BuiltinArgs::count(std::string_view key) const {
  Result<const nlohmann::json*> value = required(key);
  if (!value) return value.failure();
  // The bound is 2^32 - 1, so the cast back to 32 bits cannot wrap; 4294967296 is refused.
  if (!whole_in(**value, 4294967295.0)) return wrong(key, **value, "a whole number");
  return static_cast<std::uint32_t>((*value)->get<double>());
}

Result<ResourceId> BuiltinArgs::rid(std::string_view key) const {
  Result<const nlohmann::json*> value = required(key);
  if (!value) return value.failure();
  // Same range check as count, with its own wording in the failure.
  if (!whole_in(**value, 4294967295.0)) return wrong(key, **value, "a resource number");
  return static_cast<ResourceId>((*value)->get<double>());
}

Result<std::optional<ResourceId>> BuiltinArgs::optional_rid(std::string_view key) const {
  if (!has(key)) return std::optional<ResourceId>();
  Result<ResourceId> value = rid(key);
  if (!value) return value.failure();
  return std::optional<ResourceId>(*value);
}

Result<std::vector<std::string>> BuiltinArgs::texts(std::string_view key) const {
  Result<const nlohmann::json*> value = required(key);
  if (!value) return value.failure();
  if (!(*value)->is_array()) return wrong(key, **value, "a sequence");
  std::vector<std::string> out;
  for (const nlohmann::json& element : **value) {
    // A bad element is described by itself, under the sequence's key: ["a", 2] fails with "number
    // `2`, expected a string".
    if (!element.is_string()) return wrong(key, element, "a string");
    out.push_back(element.get<std::string>());
  }
  return out;
}

Result<std::vector<ResourceId>> BuiltinArgs::rids(std::string_view key) const {
  Result<const nlohmann::json*> value = required(key);
  if (!value) return value.failure();
  if (!(*value)->is_array()) return wrong(key, **value, "a sequence");
  std::vector<ResourceId> out;
  for (const nlohmann::json& element : **value) {
    if (!whole_in(element, 4294967295.0)) return wrong(key, element, "a resource number");
    out.push_back(static_cast<ResourceId>(element.get<double>()));
  }
  return out;
}

Result<std::vector<std::uint8_t>> BuiltinArgs::bytes(std::string_view key) const {
  Result<const nlohmann::json*> value = required(key);
  if (!value) return value.failure();
  if (!(*value)->is_array()) return wrong(key, **value, "a sequence");
  std::vector<std::uint8_t> out;
  // Sized for the whole sequence up front; a failure part way returns none of it.
  out.reserve((*value)->size());
  for (const nlohmann::json& element : **value) {
    // Each element must be a whole number up to 255, so 256 or 1.5 fails and the cast to one byte
    // is exact.
    if (!whole_in(element, 255.0)) return wrong(key, element, "a byte from 0 to 255");
    out.push_back(static_cast<std::uint8_t>(element.get<double>()));
  }
  return out;
}

}  // namespace lumoq::shell

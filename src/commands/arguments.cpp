/*
 * Reads one named argument from a call's JSON arguments and turns each problem into the
 * page-visible error text. `find` is the common first step. A raw byte payload is a failure, a
 * non-object or a missing key counts as absent, and otherwise it returns a pointer into
 * call.arguments. Each reader then applies its own rule for absent and for wrong-typed values, and
 * `describe` names the value that was actually found.
 */
#include "commands/arguments.hpp"

#include <charconv>
#include <variant>

#include "runtime/task_failure.hpp"

namespace lumoq {

namespace {

using json = nlohmann::json;

std::string argument_error(const Call& call, std::string_view key, const std::string& reason) {
  return "invalid args `" + std::string(key) + "` for command `" + call.command + "`: " + reason;
}

// For key "path" of command "inspect", the reason reads "command inspect missing required key
// path".
std::string missing_key(const Call& call, std::string_view key) {
  return argument_error(call, key,
                        "command " + call.command + " missing required key " + std::string(key));
}

std::string bytes_payload(const Call& call, std::string_view key) {
  return argument_error(call, key,
                        "command " + call.command + " expected a value for key " +
                            std::string(key) + " but the IPC call used a bytes payload");
}

// A float in plain decimal notation with the fewest digits that read back the same, and a
// ".0" when it is whole: 2.5, 3.0, 0.0001.
std::string float_text(double value) {
  char buffer[400];
  const auto [end, code] =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  if (code != std::errc()) return "NaN";
  std::string text(buffer, end);
  // Text with no point gets ".0", so 3 becomes "3.0". Text containing 'n' or 'i', such as inf or
  // nan, is left unchanged.
  if (text.find('.') == std::string::npos && text.find_first_of("ni") == std::string::npos) {
    text += ".0";
  }
  return text;
}

// How the met value is named in a type error: integer `5`, string "x", sequence, ...
std::string describe(const json& value) {
  switch (value.type()) {
    case json::value_t::null:
      return "null";
    case json::value_t::boolean:
      return std::string("boolean `") + (value.get<bool>() ? "true" : "false") + "`";
    // Both integer kinds read as "integer"; only the stored type decides whether it is printed as
    // signed or unsigned.
    case json::value_t::number_unsigned:
      return "integer `" + std::to_string(value.get<std::uint64_t>()) + "`";
    case json::value_t::number_integer:
      return "integer `" + std::to_string(value.get<std::int64_t>()) + "`";
    case json::value_t::number_float:
      return "floating point `" + float_text(value.get<double>()) + "`";
    case json::value_t::string:
      return "string " + quoted_text(value.get_ref<const std::string&>());
    case json::value_t::array:
      return "sequence";
    case json::value_t::object:
      return "map";
    case json::value_t::binary:
      return "byte array";
    case json::value_t::discarded:
      break;
  }
  // The discarded kind reaches this line through the break.
  return "unit value";
}

std::string wrong_type(const Call& call, std::string_view key, const json& met,
                       const char* expected) {
  return argument_error(call, key,
                        "invalid type: " + describe(met) + ", expected " + std::string(expected));
}

// The value under key, null when absent; Failure only for a raw payload.
Result<const json*> find(const Call& call, std::string_view key) {
  const json* arguments = std::get_if<json>(&call.arguments);
  if (arguments == nullptr) return fail(bytes_payload(call, key));
  // Arguments that are valid JSON but not an object, such as an array or null, make every key
  // count as absent. Required readers then report a missing key, not a wrong type.
  if (!arguments->is_object()) return static_cast<const json*>(nullptr);
  const auto found = arguments->find(key);
  if (found == arguments->end()) return static_cast<const json*>(nullptr);
  // The pointer refers into call.arguments and is valid only while the call lives.
  return &*found;
}

}  // namespace

Result<std::string> read_text(const Call& call, std::string_view key) {
  const Result<const json*> found = find(call, key);
  if (!found) return found.failure();
  const json* value = *found;
  if (value == nullptr) return fail(missing_key(call, key));
  if (!value->is_string()) return fail(wrong_type(call, key, *value, "a string"));
  return value->get<std::string>();
}

Result<std::vector<std::string>> read_text_list(const Call& call, std::string_view key) {
  const Result<const json*> found = find(call, key);
  if (!found) return found.failure();
  const json* value = *found;
  if (value == nullptr) return fail(missing_key(call, key));
  if (!value->is_array()) return fail(wrong_type(call, key, *value, "a sequence"));
  std::vector<std::string> texts;
  texts.reserve(value->size());
  for (const json& element : *value) {
    // The first non-string element fails the whole list, and the error describes that element:
    // ["a", 5] gives "invalid type: integer `5`, expected a string".
    if (!element.is_string()) return fail(wrong_type(call, key, element, "a string"));
    texts.push_back(element.get<std::string>());
  }
  return texts;
}

Result<std::optional<std::string>> read_optional_text(const Call& call, std::string_view key) {
  const Result<const json*> found = find(call, key);
  if (!found) return found.failure();
  const json* value = *found;
  // Absent and null are treated alike, but any other non-string value is still a type error.
  if (value == nullptr || value->is_null()) return std::optional<std::string>();
  if (!value->is_string()) return fail(wrong_type(call, key, *value, "a string"));
  return std::optional<std::string>(value->get<std::string>());
}

Result<nlohmann::json> read_any_value(const Call& call, std::string_view key) {
  const Result<const json*> found = find(call, key);
  if (!found) return found.failure();
  if (*found == nullptr) return fail(missing_key(call, key));
  // Returns a copy of the JSON value, so the result does not depend on the call.
  return **found;
}

}  // namespace lumoq

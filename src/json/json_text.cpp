#include "json/json_text.hpp"

#include "lumoq/json_string.hpp"

namespace lumoq {

namespace {

using json = nlohmann::json;

// Numbers, booleans and null as the library writes them; strings and keys by
// json_string_literal, which keeps bytes that are not UTF-8.
void write_value(const json& value, std::string& out) {
  switch (value.type()) {
    case json::value_t::string:
      out += json_string_literal(value.get_ref<const std::string&>());
      return;
    case json::value_t::object: {
      out += '{';
      bool first = true;
      for (const auto& [key, member] : value.items()) {
        if (!first) out += ',';
        first = false;
        out += json_string_literal(key);
        out += ':';
        write_value(member, out);
      }
      out += '}';
      return;
    }
    case json::value_t::array: {
      out += '[';
      bool first = true;
      for (const json& element : value) {
        if (!first) out += ',';
        first = false;
        write_value(element, out);
      }
      out += ']';
      return;
    }
    default:
      out += value.dump();
  }
}

}  // namespace

std::string write_json(const nlohmann::json& value) {
  try {
    std::string out;
    write_value(value, out);
    return out;
  } catch (...) {
    return "null";
  }
}

}  // namespace lumoq

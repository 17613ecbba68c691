#include "json/json_text.hpp"

namespace lumoq {

std::string write_json(const nlohmann::json& value) {
  try {
    // Invalid UTF-8 in a string is written as U+FFFD rather than failing.
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  } catch (...) {
    return "null";
  }
}

}  // namespace lumoq

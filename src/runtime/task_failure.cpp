/*
 * Builds the texts the run time gives for a task that panicked or was cancelled, quoting a panic
 * message so that its control characters cannot break the text.
 */
#include "runtime/task_failure.hpp"

#include <cstdio>

namespace lumoq {

std::string quoted_text(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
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
      case '\0':
        out += "\\0";
        break;
      default:
        if (byte < 0x20 || byte == 0x7f) {
          char escaped[12];
          std::snprintf(escaped, sizeof escaped, "\\u{%x}", byte);
          out += escaped;
        } else {
          out += c;
        }
    }
  }
  out += '"';
  return out;
}

std::string panicked_text(std::uint64_t task_id, const char* message) {
  std::string out = "task " + std::to_string(task_id) + " panicked";
  if (message != nullptr) out += " with message " + quoted_text(message);
  return out;
}

std::string cancelled_text(std::uint64_t task_id) {
  return "task " + std::to_string(task_id) + " was cancelled";
}

}  // namespace lumoq

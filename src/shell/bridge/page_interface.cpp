/*
 * Fills the two placeholders in the embedded interface script with the IPC origin and the launch
 * key, after refusing any value that could break out of a quoted string literal.
 */
#include "shell/bridge/page_interface.hpp"

#include <string>

namespace lumoq::shell {

namespace {

bool literal_safe(std::string_view text) {
  for (const char c : text) {
    if (c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20) return false;
  }
  return true;
}

void replace_all(std::string& text, std::string_view from, std::string_view to) {
  // The search resumes after the inserted text, so a replacement that itself contains the
  // placeholder is not rescanned and cannot loop.
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at)) {
    text.replace(at, from.size(), to);
    at += to.size();
  }
}

const char* const interface_source =
#include "page_interface.js.inc"
    ;

}  // namespace

Result<std::string> page_interface_script(std::string_view ipc_origin, std::string_view key) {
  if (!literal_safe(ipc_origin) || !literal_safe(key)) {
    return fail("the page interface cannot be prepared: a constant is not a plain text");
  }
  std::string script = interface_source;
  replace_all(script, "__LUMOQ_IPC_ORIGIN__", ipc_origin);
  replace_all(script, "__LUMOQ_BRIDGE_KEY__", key);
  return script;
}

}  // namespace lumoq::shell

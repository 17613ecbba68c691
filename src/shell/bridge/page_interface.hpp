#pragma once
// The page-side interface script (window.__SHELL__) with this launch's constants filled in.

#include <string>
#include <string_view>

#include "lumoq/result.hpp"

namespace lumoq::shell {

// Fails when a constant holds a character that cannot stand in the script's string literals
// (the key is URL-safe Base64, so it never does).
Result<std::string> page_interface_script(std::string_view ipc_origin, std::string_view key);

}  // namespace lumoq::shell

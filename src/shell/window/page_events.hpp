#pragma once
// Events from the shell to the page's window.__SHELL__.listen handlers.

#include <webkit2/webkit2.h>

#include <nlohmann/json.hpp>
#include <string_view>

namespace lumoq::shell {

// Delivers {event, payload} to the page's handlers of `event` (main thread). A page without the
// interface (not yet loaded, or another page) gets nothing.
void emit_to_page(WebKitWebView* view, std::string_view event, const nlohmann::json& payload);

}  // namespace lumoq::shell

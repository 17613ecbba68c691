#include "shell/window/page_events.hpp"

#include <string>

#include "json/json_text.hpp"

namespace lumoq::shell {

void emit_to_page(WebKitWebView* view, std::string_view event, const nlohmann::json& payload) {
  // JSON text is a script expression; the event name goes in as a JSON string too.
  const std::string script = "window.__LUMOQ_EMIT__ && window.__LUMOQ_EMIT__(" +
                             write_json(nlohmann::json(std::string(event))) + ", " +
                             write_json(payload) + ");";
  webkit_web_view_evaluate_javascript(view, script.c_str(), static_cast<gssize>(script.size()),
                                      nullptr, nullptr, nullptr, nullptr, nullptr);
}

}  // namespace lumoq::shell

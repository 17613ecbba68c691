// The webview area: the shell's web views (one in each window, labelled like it), where each
// sits in its window and how large it is, and the developer tools.

#include "shell/builtins/builtin_env.hpp"
#include "shell/builtins/builtins.hpp"
#include "shell/window/main_window.hpp"

namespace lumoq::shell {

namespace {

// The web view named by "label", or the caller's.
Result<ShellWindow*> view_arg(BuiltinEnv& env, const BuiltinArgs& args) {
  Result<std::optional<std::string>> label = args.optional_text("label");
  if (!label) return label.failure();
  if (!*label) return &env.window;
  ShellWindow* window = env.builtins.window_labelled(**label);
  if (!window) return fail("there is no web view \"" + **label + "\"");
  return window;
}

// Physical pixels, as the window queries give them.
Result<Reply> geometry(BuiltinEnv& env, const BuiltinArgs& args, bool size) {
  Result<ShellWindow*> window = view_arg(env, args);
  if (!window) return window.failure();
  GtkWidget* view = GTK_WIDGET((*window)->view);
  GtkAllocation area;
  gtk_widget_get_allocation(view, &area);
  const int scale = gtk_widget_get_scale_factor(view);
  if (size) return json_result({{"width", area.width * scale}, {"height", area.height * scale}});
  int x = 0, y = 0;
  gtk_widget_translate_coordinates(view, GTK_WIDGET((*window)->window), 0, 0, &x, &y);
  return json_result({{"x", x * scale}, {"y", y * scale}});
}

Result<Reply> toggle_devtools(BuiltinEnv& env, const BuiltinArgs& args) {
  Result<ShellWindow*> window = view_arg(env, args);
  if (!window) return window.failure();
  WebKitWebView* view = (*window)->view;
  webkit_settings_set_enable_developer_extras(webkit_web_view_get_settings(view), TRUE);
  WebKitWebInspector* inspector = webkit_web_view_get_inspector(view);
  const bool open = webkit_web_inspector_get_web_view(inspector) != nullptr;
  open ? webkit_web_inspector_close(inspector) : webkit_web_inspector_show(inspector);
  return json_result(nullptr);
}

}  // namespace

void add_webview_area(Implementations& table) {
  table["webview.list"] = [](BuiltinEnv& env, const BuiltinArgs&) {
    nlohmann::json views = nlohmann::json::array();
    for (const ShellWindow* window : env.builtins.windows()) {
      views.push_back({{"label", window->label}, {"window_label", window->label}});
    }
    return json_result(views);
  };
  table["webview.position"] = [](BuiltinEnv& e, const BuiltinArgs& a) {
    return geometry(e, a, false);
  };
  table["webview.size"] = [](BuiltinEnv& e, const BuiltinArgs& a) { return geometry(e, a, true); };
  table["webview.internal_toggle_devtools"] = toggle_devtools;
}

}  // namespace lumoq::shell

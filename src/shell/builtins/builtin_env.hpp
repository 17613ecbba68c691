#pragma once
// What a built-in command's body works with: the application context, the calling window with
// its resources and listeners, and the shell's built-ins for everything across windows.

#include <gtk/gtk.h>

#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "call/call.hpp"
#include "json/json_text.hpp"
#include "lumoq/result.hpp"
#include "shell/app_context.hpp"
#include "shell/builtins/builtin_args.hpp"
#include "shell/builtins/event_listeners.hpp"
#include "shell/builtins/image_resource.hpp"
#include "shell/builtins/resource_table.hpp"
#include "shell/gobject_ref.hpp"

namespace lumoq::shell {

struct ShellWindow;
class Builtins;
struct MenuEntry;

// Per window, freed when the window goes.
struct WindowState {
  EventListeners listeners;
  ResourceTable resources;
  GRef<GtkWidget> popup;                   // the menu popped up last (kept until the next one)
  std::shared_ptr<MenuEntry> window_menu;  // the page's menu in place of the standard one
  GRef<GtkAccelGroup> window_menu_keys;
};

struct BuiltinEnv {
  const AppContext& context;
  ShellWindow& window;  // the calling window
  WindowState& state;   // its state
  Builtins& builtins;
};

// A command's body: runs on the main thread and answers at once.
using BuiltinFn = Result<Reply> (*)(BuiltinEnv&, const BuiltinArgs&);
using Implementations = std::map<std::string, BuiltinFn, std::less<>>;

// The image that the optional resource argument `key` names; null when it is absent or null.
inline Result<std::shared_ptr<ImageResource>> optional_image(BuiltinEnv& env,
                                                             const BuiltinArgs& args,
                                                             std::string_view key) {
  Result<std::optional<ResourceId>> id = args.optional_rid(key);
  if (!id) return id.failure();
  if (!*id) return std::shared_ptr<ImageResource>();
  return env.state.resources.get<ImageResource>(**id);
}

// A JSON result as a reply.
inline Result<Reply> json_result(const nlohmann::json& value) {
  return Reply(JsonReply{write_json(value)});
}

// Each area adds its commands' bodies, by area-qualified name.
void add_application_area(Implementations& table);
void add_event_area(Implementations& table);
void add_image_area(Implementations& table);
void add_menu_area(Implementations& table);
void add_path_area(Implementations& table);
void add_resources_area(Implementations& table);
void add_tray_area(Implementations& table);
void add_webview_area(Implementations& table);
void add_window_area(Implementations& table);

}  // namespace lumoq::shell

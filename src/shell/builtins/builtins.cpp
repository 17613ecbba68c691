/*
 * Dispatches the shell's built-in commands and keeps state for each window. One shared table from
 * command name to body, filled once by the nine area adders, answers both implemented() and run().
 * run() looks the name up, insists on JSON arguments and hands the body a BuiltinEnv naming the
 * context, the calling window, that window's state and this object. state_of makes a window's
 * WindowState on first use, page_loaded clears its listeners and window_gone drops it; emit walks
 * the current window list and consults each window's listeners.
 */
#include "shell/builtins/builtins.hpp"

#include "shell/builtins/permission_check.hpp"
#include "shell/window/main_window.hpp"
#include "shell/window/page_events.hpp"

namespace lumoq::shell {

namespace {

const Implementations& implementations() {
  // Built on the first call and shared by every Builtins; a function-local static is initialised
  // once, even when the first calls happen concurrently.
  static const Implementations table = [] {
    Implementations all;
    for (auto add :
         {add_application_area, add_event_area, add_image_area, add_menu_area, add_path_area,
          add_resources_area, add_tray_area, add_webview_area, add_window_area}) {
      add(all);
    }
    return all;
  }();
  return table;
}

}  // namespace

Builtins::Builtins(const AppContext& context, WindowList windows)
    : context_(context), windows_(std::move(windows)) {}

Builtins::~Builtins() = default;

bool Builtins::implemented(std::string_view command) {
  return implementations().find(command) != implementations().end();
}

bool Builtins::is_builtin(std::string_view command) const {
  return shell::is_builtin(context_.permissions, command);
}

Status Builtins::check(std::string_view command, const ShellWindow& window,
                       std::string_view origin) const {
  return check_builtin(context_.permissions, command, Caller{window.label, origin});
}

Reply Builtins::run(const std::string& command, const Arguments& arguments, ShellWindow& window) {
  const auto body = implementations().find(command);
  if (body == implementations().end()) {
    return ErrorReply{command + " is not available in this shell"};
  }
  const auto* json = std::get_if<nlohmann::json>(&arguments);
  if (!json) return ErrorReply{command + " takes a JSON argument object, not bytes"};
  // state_of creates the window's state here if this is the first call for that window.
  BuiltinEnv env{context_, window, state_of(window), *this};
  Result<Reply> reply = body->second(env, BuiltinArgs(command, *json));
  // A body's failure becomes an ErrorReply carrying its text; a success passes the body's reply
  // through unchanged.
  if (!reply) return ErrorReply{reply.error()};
  return std::move(*reply);
}

void Builtins::emit(std::string_view event, const nlohmann::json& payload,
                    const std::string* target, bool from_shell) {
  for (ShellWindow* window : windows()) {
    if (target && window->label != *target) continue;
    const EventListeners& listeners = state_of(*window).listeners;
    // Events from the shell reach listeners of either scope; events from a page (from_shell false)
    // reach only Window-scope ones, so listeners added by application.register_listener never hear
    // what a page emits.
    const bool wanted = from_shell ? listeners.wants_any_scope(event)
                                   : listeners.wants(event, ListenerScope::Window);
    if (wanted) emit_to_page(window->view, event, payload);
  }
}

ShellWindow* Builtins::window_labelled(std::string_view label) const {
  for (ShellWindow* window : windows()) {
    // When several windows share the label, the first one in the list wins.
    if (window->label == label) return window;
  }
  return nullptr;
}

WindowState& Builtins::state_of(ShellWindow& window) {
  // operator[] inserts an empty pointer for a window not seen before, and the next line fills it;
  // the heap-held state stays at one address until window_gone.
  std::unique_ptr<WindowState>& state = states_[&window];
  if (!state) state = std::make_unique<WindowState>();
  return *state;
}

// Only the listeners go; the state's resources and any popup outlive the page.
void Builtins::page_loaded(ShellWindow& window) { state_of(window).listeners.clear(); }

void Builtins::window_gone(ShellWindow& window) {
  const auto at = states_.find(&window);
  if (at == states_.end()) return;
  // The state is moved out first, so it is destroyed only after its entry has left states_, when
  // this function returns; an unknown window is a no-op.
  const std::unique_ptr<WindowState> gone = std::move(at->second);
  states_.erase(at);
}

}  // namespace lumoq::shell

// The event area: events between pages (to every window, or to the windows of one label), and
// the listeners that window.__SHELL__.listen adds and removes.

#include "shell/builtins/builtin_env.hpp"
#include "shell/builtins/builtins.hpp"

namespace lumoq::shell {

namespace {

// A failure of args.text passes through as it is; an empty name is refused here, so neither a
// listener nor an emit ever uses an empty event name.
Result<std::string> event_name(const BuiltinArgs& args) {
  Result<std::string> event = args.text("event");
  if (event && event->empty()) return fail("an event needs a name");
  return event;
}

Result<Reply> listen(BuiltinEnv& env, const BuiltinArgs& args) {
  Result<std::string> event = event_name(args);
  if (!event) return event.failure();
  // The reply is the listener's number, which the page must send back with the same event name to
  // unlisten.
  return json_result(env.state.listeners.add(std::move(*event), ListenerScope::Window));
}

Result<Reply> unlisten(BuiltinEnv& env, const BuiltinArgs& args) {
  Result<std::string> event = event_name(args);
  if (!event) return event.failure();
  Result<std::uint32_t> id = args.count("id");
  if (!id) return id.failure();
  // Removal needs the number, the event name and Window scope all to match, so a listener added
  // with Application scope cannot be removed through this command.
  if (!env.state.listeners.remove(*event, *id, ListenerScope::Window)) {
    return fail("there is no listener " + std::to_string(*id) + " of the event " + *event);
  }
  return json_result(nullptr);
}

}  // namespace

void add_event_area(Implementations& table) {
  table["event.emit"] = [](BuiltinEnv& env, const BuiltinArgs& args) -> Result<Reply> {
    Result<std::string> event = event_name(args);
    if (!event) return event.failure();
    // The event is not marked as coming from the shell, so only Window-scope listeners in every
    // window hear it; the payload is passed on without inspection.
    env.builtins.emit(*event, args.any("payload"));
    return json_result(nullptr);
  };
  table["event.emit_to"] = [](BuiltinEnv& env, const BuiltinArgs& args) -> Result<Reply> {
    Result<std::string> target = args.text("target");
    if (!target) return target.failure();
    Result<std::string> event = event_name(args);
    if (!event) return event.failure();
    // The pointer to target is used only during this call, while target is still alive; windows
    // with other labels are skipped.
    env.builtins.emit(*event, args.any("payload"), &*target);
    return json_result(nullptr);
  };
  table["event.listen"] = listen;
  table["event.unlisten"] = unlisten;
}

}  // namespace lumoq::shell

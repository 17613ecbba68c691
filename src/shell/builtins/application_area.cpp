// The application area: what the application is, and its application-level listeners (which
// hear the events that the shell itself sends, such as the program's own).

#include "shell/builtins/builtin_env.hpp"
#include "shell/builtins/builtins.hpp"

namespace lumoq::shell {

namespace {

// This shell's own version, reported beside the application's.
constexpr const char* SHELL_VERSION = "0.1.0";

Result<Reply> register_listener(BuiltinEnv& env, const BuiltinArgs& args) {
  Result<std::string> event = args.text("event");
  if (!event) return event.failure();
  if (event->empty()) return fail("an event needs a name");
  return json_result(env.state.listeners.add(std::move(*event), ListenerScope::Application));
}

Result<Reply> remove_listener(BuiltinEnv& env, const BuiltinArgs& args) {
  Result<std::string> event = args.text("event");
  if (!event) return event.failure();
  Result<std::uint32_t> id = args.count("id");
  if (!id) return id.failure();
  if (!env.state.listeners.remove(*event, *id, ListenerScope::Application)) {
    return fail("there is no application listener " + std::to_string(*id) + " of the event " +
                *event);
  }
  return json_result(nullptr);
}

}  // namespace

void add_application_area(Implementations& table) {
  table["application.name"] = [](BuiltinEnv& env, const BuiltinArgs&) {
    return json_result(env.context.config.product_name);
  };
  table["application.version"] = [](BuiltinEnv& env, const BuiltinArgs&) {
    return json_result(env.context.config.version);
  };
  table["application.identifier"] = [](BuiltinEnv& env, const BuiltinArgs&) {
    return json_result(env.context.config.identifier);
  };
  // The program runs as it was built, from no installer package of its own kind.
  table["application.bundle_type"] = [](BuiltinEnv&, const BuiltinArgs&) {
    return json_result(nullptr);
  };
  table["application.shell_version"] = [](BuiltinEnv&, const BuiltinArgs&) {
    return json_result(SHELL_VERSION);
  };
  table["application.supports_multiple_windows"] = [](BuiltinEnv&, const BuiltinArgs&) {
    return json_result(true);
  };
  table["application.register_listener"] = register_listener;
  table["application.remove_listener"] = remove_listener;
}

}  // namespace lumoq::shell

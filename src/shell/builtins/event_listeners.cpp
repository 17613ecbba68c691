/*
 * Keeps one page's listeners in a map from number to event name and scope. add hands out
 * increasing numbers from next_, and clear does not reset next_, so numbers stay distinct across
 * page reloads. remove and wants both match on the event name and the scope.
 */
#include "shell/builtins/event_listeners.hpp"

#include <algorithm>

namespace lumoq::shell {

std::uint32_t EventListeners::add(std::string event, ListenerScope scope) {
  const std::uint32_t id = next_++;
  listeners_.emplace(id, Listener{std::move(event), scope});
  return id;
}

bool EventListeners::remove(std::string_view event, std::uint32_t id, ListenerScope scope) {
  const auto at = listeners_.find(id);
  if (at == listeners_.end() || at->second.event != event || at->second.scope != scope) {
    return false;
  }
  listeners_.erase(at);
  return true;
}

bool EventListeners::wants(std::string_view event, ListenerScope scope) const {
  return std::any_of(listeners_.begin(), listeners_.end(), [&](const auto& entry) {
    return entry.second.event == event && entry.second.scope == scope;
  });
}

bool EventListeners::wants_any_scope(std::string_view event) const {
  return wants(event, ListenerScope::Window) || wants(event, ListenerScope::Application);
}

}  // namespace lumoq::shell

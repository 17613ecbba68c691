#pragma once
// The event listeners of one window's page, by number. A page's window.__SHELL__.listen adds
// one ("event.listen") and its stop function removes it ("event.unlisten"); listeners added
// with "application.register_listener" hear the shell's own events only.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace lumoq::shell {

enum class ListenerScope { Window, Application };

class EventListeners {
 public:
  std::uint32_t add(std::string event, ListenerScope scope);
  // False when the number is not a listener of that event in that scope.
  bool remove(std::string_view event, std::uint32_t id, ListenerScope scope);
  // Whether any listener of the event is in `scope` (or, for the shell's own events, in either).
  bool wants(std::string_view event, ListenerScope scope) const;
  bool wants_any_scope(std::string_view event) const;
  void clear() { listeners_.clear(); }
  std::size_t size() const { return listeners_.size(); }

 private:
  struct Listener {
    std::string event;
    ListenerScope scope;
  };
  std::map<std::uint32_t, Listener> listeners_;
  std::uint32_t next_ = 1;
};

}  // namespace lumoq::shell

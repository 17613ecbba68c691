#pragma once
// The shell's built-in commands: the check of every call against the grant, then the command's
// body from its area. The bridge hands over every call whose name is in the catalogue; the
// program's own commands never come here.

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "call/call.hpp"
#include "shell/app_context.hpp"
#include "shell/builtins/builtin_env.hpp"

namespace lumoq::shell {

struct ShellWindow;

class Builtins {
 public:
  using WindowList = std::function<std::vector<ShellWindow*>()>;

  Builtins(const AppContext& context, WindowList windows);
  ~Builtins();
  Builtins(const Builtins&) = delete;
  Builtins& operator=(const Builtins&) = delete;

  bool is_builtin(std::string_view command) const;
  // Whether the window's page of `origin` may call the command; the refusal text otherwise.
  Status check(std::string_view command, const ShellWindow& window, std::string_view origin) const;
  // Runs a checked call (main thread).
  Reply run(const std::string& command, const Arguments& arguments, ShellWindow& window);

  // Delivers an event to the pages that listen for it: every window's, or those of the windows
  // labelled `target`. Window listeners hear it; application listeners too when `from_shell`.
  void emit(std::string_view event, const nlohmann::json& payload,
            const std::string* target = nullptr, bool from_shell = false);

  const std::string& product_name() const { return context_.config.product_name; }
  std::vector<ShellWindow*> windows() const { return windows_(); }
  ShellWindow* window_labelled(std::string_view label) const;
  WindowState& state_of(ShellWindow& window);
  // A new page in the window: its listeners are gone with the old one.
  void page_loaded(ShellWindow& window);
  // The window goes: its resources are freed.
  void window_gone(ShellWindow& window);

  // Whether the command has a body here (every command of the core default set has).
  static bool implemented(std::string_view command);

 private:
  const AppContext& context_;
  WindowList windows_;
  std::unordered_map<const ShellWindow*, std::unique_ptr<WindowState>> states_;
};

}  // namespace lumoq::shell

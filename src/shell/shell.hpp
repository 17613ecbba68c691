#pragma once
// The desktop shell on GTK 3 and WebKitGTK 4.1: one window per WindowConfig with a web view on
// the embedded page, the page's assets served from the app:// scheme under their policy, the
// command bridge from the page to the program over the ipc:// scheme, drag-and-drop events for
// the page, and the standard menu bar.
//
//   Result<ShellBuilder> builder = ShellBuilder::make();        // draws the bridge key
//   builder->set_command_handler(handler);
//   Result<std::unique_ptr<Shell>> shell = std::move(*builder).build(std::move(context));
//   return (*shell)->run();                                      // the GTK main loop
//
// Everything here runs on the process's main thread; command replies may be sent from any
// thread and are finished on the main thread.

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "call/call.hpp"
#include "lumoq/result.hpp"
#include "shell/app_context.hpp"

namespace lumoq::shell {

// The program's command handler: true when it took the call (and will reply through its
// channel), false when the name is not one of its commands (the shell then replies).
using CommandHandler = std::function<bool(Call)>;

class Shell {
 public:
  virtual ~Shell() = default;
  // Runs the main loop until the user quits or the last window closes; the exit status.
  virtual int run() = 0;
  // Delivers an event to the listeners of every window's page (main thread).
  virtual void emit(std::string_view event, const nlohmann::json& payload) = 0;
};

class ShellBuilder {
 public:
  // Prepares the bridge: a key drawn afresh from the system's random source and the page-side
  // interface script. Fails when the random source does.
  static Result<ShellBuilder> make();

  // This launch's bridge key (the window tests hand it to a frame of another origin).
  const std::string& bridge_key() const { return key_; }

  // Replaces the default handler, which takes no call.
  void set_command_handler(CommandHandler handler) { handler_ = std::move(handler); }

  // Opens the display, then creates the windows from the context. Fails, with a description,
  // when there is no display to show them on or a window cannot be made.
  Result<std::unique_ptr<Shell>> build(AppContext context) &&;

 private:
  ShellBuilder(std::string key, std::string interface_script)
      : key_(std::move(key)), interface_script_(std::move(interface_script)) {}

  std::string key_;
  std::string interface_script_;
  CommandHandler handler_ = [](Call) { return false; };
};

}  // namespace lumoq::shell

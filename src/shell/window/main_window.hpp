#pragma once
// One window of the shell: a GTK window with the menu bar over a web view on the embedded page.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <string>

#include "shell/app_context.hpp"
#include "shell/window/drag_drop.hpp"

namespace lumoq::shell {

struct ShellWindow {
  std::string label;
  GtkWindow* window = nullptr;  // owned by GTK (a toplevel)
  WebKitWebView* view = nullptr;
  std::unique_ptr<DragAndDrop> drops;
};

// What every window's web view shares: the web context with the two schemes, and the page-side
// interface.
struct ViewSetup {
  WebKitWebContext* web_context;
  const std::string& interface_script;
  GdkPixbuf* icon;  // may be null
};

// Creates, shows and loads the window. The window is created with its page's url from the
// page's origin; navigation away from that origin and new windows are refused.
std::unique_ptr<ShellWindow> open_window(const WindowConfig& config, const AppContext& context,
                                         const ViewSetup& setup);

}  // namespace lumoq::shell

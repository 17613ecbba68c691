#pragma once
// The window's standard menu bar: the application menu (named after the product: About, Quit),
// File (Close Window), Edit (Undo, Redo, Cut, Copy, Paste, Select All, acting on the web
// view), View (Full Screen), Window (Minimise, Maximise) and Help, with GNOME's usual keys.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>

namespace lumoq::shell {

struct AboutInfo {
  std::string product_name;
  std::string version;
  std::string description;
  GdkPixbuf* logo = nullptr;  // not owned
};

// The menu bar for `window`, its keys added to the window. The menus act on `view`.
GtkWidget* make_menu_bar(GtkWindow* window, WebKitWebView* view, const AboutInfo& about);

}  // namespace lumoq::shell

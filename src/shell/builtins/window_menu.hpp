#pragma once
// A page's menu as a window's menu bar, in place of the standard one, and the refresh of every
// place where a page's menu shows after it changed.

#include <memory>

namespace lumoq::shell {

class Builtins;
struct ShellWindow;
struct MenuEntry;

void set_window_menu(Builtins& builtins, ShellWindow& window, std::shared_ptr<MenuEntry> menu);

// Makes the widgets again for the menu bars and tray icons that show a page's menu.
void refresh_menus(Builtins& builtins);

}  // namespace lumoq::shell

#pragma once
// Menus and their items as the page builds them, and the GTK widgets made from them. One menu
// may show in several places at once (a popup, a window's menu bar, a tray icon), so the model
// is kept apart from the widgets, which are made afresh from it wherever it shows.
//
// Choosing an item of the page's own sends the event "menu-activated" with {id} to the pages
// of the window whose menu it is; a check item turns its mark over first. The standard items
// (kind "predefined") act in the window themselves.

#include <gtk/gtk.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lumoq/result.hpp"
#include "shell/builtins/image_resource.hpp"
#include "shell/builtins/resource_table.hpp"

namespace lumoq::shell {

class Builtins;
struct ShellWindow;

enum class MenuKind { Menu, Submenu, Item, Check, Icon, Separator, Predefined };

struct MenuEntry final : Resource {
  static constexpr const char* KIND = "menu or menu item";
  std::string_view kind() const override { return type == MenuKind::Menu ? "menu" : "menu item"; }

  MenuKind type = MenuKind::Item;
  std::string id;  // the page's name for it, sent with "menu-activated"
  std::string text;
  bool enabled = true;
  bool checked = false;                           // Check
  std::string accelerator;                        // GTK's form, "<Primary>q"; empty when none
  std::shared_ptr<ImageResource> icon;            // Icon
  std::string action;                             // Predefined: one of predefined_actions()
  std::vector<std::shared_ptr<MenuEntry>> items;  // Menu and Submenu
};

// "menu", "submenu", "item", "check", "icon", "separator", "predefined"; null for another text.
std::optional<MenuKind> menu_kind(std::string_view name);
std::string_view menu_kind_name(MenuKind kind);
bool holds_items(MenuKind kind);

// The standard items: "about", "quit", "close_window", "undo", "redo", "cut", "copy", "paste",
// "select_all", "fullscreen", "minimize", "maximize", "separator". The text is the item's
// usual one; false for an unknown action.
bool predefined_item(std::string_view action, MenuEntry& entry, std::string_view product);

// The shell's standard menu (the product's menu, File, Edit, View, Window, Help).
std::shared_ptr<MenuEntry> default_menu(std::string_view product);

// Fails when the text is not an accelerator that GTK reads ("<Primary><Shift>z", "F11").
Status check_accelerator(std::string_view accelerator);

// Where the widgets send what the user chooses.
struct MenuTarget {
  Builtins* builtins;
  ShellWindow* window;
  GtkAccelGroup* keys;  // a window menu's keys; null elsewhere
};

// A GtkMenu of the entry's items, floating; or a menu bar of them.
GtkWidget* build_menu(const MenuEntry& menu, const MenuTarget& target);
GtkWidget* build_menu_bar(const MenuEntry& menu, const MenuTarget& target);

}  // namespace lumoq::shell

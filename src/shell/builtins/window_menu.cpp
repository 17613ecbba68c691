/*
 * Puts a page's menu into a window as a menu bar at the top of its content box, and rebuilds those
 * bars together with the tray menus when menus change. set_window_menu stores the menu in the
 * window's state and then builds the bar; refresh_menus rebuilds it for each window that has a
 * stored menu. Each rebuild destroys the bar already there and swaps in a fresh accelerator group,
 * so the old bar's shortcuts do not linger.
 */
#include "shell/builtins/window_menu.hpp"

#include "shell/builtins/builtins.hpp"
#include "shell/builtins/menu_model.hpp"
#include "shell/builtins/tray_icon.hpp"
#include "shell/window/main_window.hpp"

namespace lumoq::shell {

namespace {

// The window's content box: its menu bar first, then the web view.
GtkBox* content_box(ShellWindow& window) {
  GtkWidget* child = gtk_bin_get_child(GTK_BIN(window.window));
  return child && GTK_IS_BOX(child) ? GTK_BOX(child) : nullptr;
}

void show_bar(Builtins& builtins, ShellWindow& window, WindowState& state) {
  GtkBox* box = content_box(window);
  if (!box || !state.window_menu) return;
  GList* children = gtk_container_get_children(GTK_CONTAINER(box));
  // Only the first child is checked, because show_bar always packs its bar at index 0, so a menu
  // bar there is one an earlier call built.
  if (children && GTK_IS_MENU_BAR(children->data)) gtk_widget_destroy(GTK_WIDGET(children->data));
  g_list_free(children);
  if (state.window_menu_keys) {
    // The old group holds the old bar's shortcuts. Removing it before adding the new one keeps a
    // window from gaining one group per rebuild.
    gtk_window_remove_accel_group(window.window, state.window_menu_keys.get());
  }
  state.window_menu_keys.reset(gtk_accel_group_new());
  gtk_window_add_accel_group(window.window, state.window_menu_keys.get());
  GtkWidget* bar = build_menu_bar(*state.window_menu,
                                  MenuTarget{&builtins, &window, state.window_menu_keys.get()});
  gtk_box_pack_start(box, bar, FALSE, FALSE, 0);
  gtk_box_reorder_child(box, bar, 0);
  gtk_widget_show_all(bar);
}

}  // namespace

void set_window_menu(Builtins& builtins, ShellWindow& window, std::shared_ptr<MenuEntry> menu) {
  WindowState& state = builtins.state_of(window);
  state.window_menu = std::move(menu);
  show_bar(builtins, window, state);
}

void refresh_menus(Builtins& builtins) {
  for (ShellWindow* window : builtins.windows()) {
    WindowState& state = builtins.state_of(*window);
    if (state.window_menu) show_bar(builtins, *window, state);
    refresh_tray_menus(builtins, *window, state);
  }
}

}  // namespace lumoq::shell

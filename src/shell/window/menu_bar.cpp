/*
 * Builds a window's menu bar from static tables of items. One MenuTarget per bar is allocated on
 * the heap and tied to the window's lifetime. Each item's entry stores its function pointer as
 * object data, and every entry shares one activate handler that calls that pointer with the
 * target. The accelerator group is added to the window, and each item's key string is parsed and
 * attached to its entry. A null label in the table makes a separator.
 */
#include "shell/window/menu_bar.hpp"

#include <initializer_list>

namespace lumoq::shell {

namespace {

// What a menu item acts on; lives as long as the window (freed with it).
struct MenuTarget {
  GtkWindow* window;
  WebKitWebView* view;
  AboutInfo about;
};

// A table row; only the label is required, so {nullptr} is a separator.
struct Item {
  const char* label;  // null: a separator
  const char* accelerator = nullptr;
  void (*activate)(MenuTarget&) = nullptr;
};

void edit(MenuTarget& target, const char* command) {
  webkit_web_view_execute_editing_command(target.view, command);
}

void show_about(MenuTarget& target) {
  gtk_show_about_dialog(target.window, "program-name", target.about.product_name.c_str(), "version",
                        target.about.version.c_str(), "comments", target.about.description.c_str(),
                        "logo", target.about.logo, nullptr);
}

void toggle_full_screen(MenuTarget& target) {
  GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(target.window));
  // Before the window is realized there is no GdkWindow, so it counts as not full screen and the
  // first toggle goes full screen.
  const bool full = window && (gdk_window_get_state(window) & GDK_WINDOW_STATE_FULLSCREEN);
  full ? gtk_window_unfullscreen(target.window) : gtk_window_fullscreen(target.window);
}

void toggle_maximise(MenuTarget& target) {
  gtk_window_is_maximized(target.window) ? gtk_window_unmaximize(target.window)
                                         : gtk_window_maximize(target.window);
}

void on_activate(GtkMenuItem* item, gpointer target) {
  // This reverses the cast made when the entry was built. A null pointer leaves the item shown but
  // inert.
  auto* action =
      reinterpret_cast<void (*)(MenuTarget&)>(g_object_get_data(G_OBJECT(item), "lumoq-action"));
  if (action) action(*static_cast<MenuTarget*>(target));
}

GtkWidget* make_menu(const char* title, std::initializer_list<Item> items, MenuTarget& target,
                     GtkAccelGroup* keys) {
  GtkWidget* menu = gtk_menu_new();
  // With the group set on the menu, each entry shows its key beside its label.
  gtk_menu_set_accel_group(GTK_MENU(menu), keys);
  for (const Item& item : items) {
    if (!item.label) {
      gtk_menu_shell_append(GTK_MENU_SHELL(menu), gtk_separator_menu_item_new());
      continue;
    }
    GtkWidget* entry = gtk_menu_item_new_with_label(item.label);
    // The action rides on the widget because every entry shares on_activate. The target is passed
    // by address and stays valid because the window owns it.
    g_object_set_data(G_OBJECT(entry), "lumoq-action", reinterpret_cast<gpointer>(item.activate));
    g_signal_connect(entry, "activate", G_CALLBACK(on_activate), &target);
    if (item.accelerator) {
      guint key = 0;
      GdkModifierType mods = GdkModifierType(0);
      // For example, "<Primary>q" gives the key q with Control as the modifier. Because the same
      // group is on the window, the key works while the menu is closed.
      gtk_accelerator_parse(item.accelerator, &key, &mods);
      gtk_widget_add_accelerator(entry, "activate", keys, key, mods, GTK_ACCEL_VISIBLE);
    }
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), entry);
  }
  GtkWidget* top = gtk_menu_item_new_with_label(title);
  gtk_menu_item_set_submenu(GTK_MENU_ITEM(top), menu);
  return top;
}

}  // namespace

GtkWidget* make_menu_bar(GtkWindow* window, WebKitWebView* view, const AboutInfo& about) {
  // The window frees the target through the destroy function when it is finalized, so menu
  // callbacks never outlive it.
  auto* target = new MenuTarget{window, view, about};
  g_object_set_data_full(G_OBJECT(window), "lumoq-menu-target", target,
                         [](gpointer data) { delete static_cast<MenuTarget*>(data); });
  GtkAccelGroup* keys = gtk_accel_group_new();
  gtk_window_add_accel_group(window, keys);
  g_object_unref(keys);  // the window holds it

  // These strings only need to live through the make_menu calls, since GTK copies labels when it
  // creates items.
  const std::string about_label = "About " + about.product_name;
  const std::string quit_label = "Quit " + about.product_name;
  GtkWidget* bar = gtk_menu_bar_new();
  const auto add = [&](GtkWidget* menu) { gtk_menu_shell_append(GTK_MENU_SHELL(bar), menu); };
  // The application menu takes the product name as its title, with a separator between About and
  // Quit.
  add(make_menu(about.product_name.c_str(),
                {{about_label.c_str(), nullptr, show_about},
                 {nullptr},
                 {quit_label.c_str(), "<Primary>q", [](MenuTarget&) { gtk_main_quit(); }}},
                *target, keys));
  // gtk_window_close asks the window to close as if its close button were pressed.
  add(make_menu("File",
                {{"Close Window", "<Primary>w", [](MenuTarget& t) { gtk_window_close(t.window); }}},
                *target, keys));
  add(make_menu(
      "Edit",
      {{"Undo", "<Primary>z", [](MenuTarget& t) { edit(t, WEBKIT_EDITING_COMMAND_UNDO); }},
       {"Redo", "<Primary><Shift>z", [](MenuTarget& t) { edit(t, WEBKIT_EDITING_COMMAND_REDO); }},
       {nullptr},
       {"Cut", "<Primary>x", [](MenuTarget& t) { edit(t, WEBKIT_EDITING_COMMAND_CUT); }},
       {"Copy", "<Primary>c", [](MenuTarget& t) { edit(t, WEBKIT_EDITING_COMMAND_COPY); }},
       {"Paste", "<Primary>v", [](MenuTarget& t) { edit(t, WEBKIT_EDITING_COMMAND_PASTE); }},
       {"Select All", "<Primary>a",
        [](MenuTarget& t) { edit(t, WEBKIT_EDITING_COMMAND_SELECT_ALL); }}},
      *target, keys));
  add(make_menu("View", {{"Full Screen", "F11", toggle_full_screen}}, *target, keys));
  add(make_menu("Window",
                {{"Minimise", "<Primary>m", [](MenuTarget& t) { gtk_window_iconify(t.window); }},
                 {"Maximise", nullptr, toggle_maximise}},
                *target, keys));
  // With an empty list, make_menu still returns a titled item over an empty submenu.
  add(make_menu("Help", {}, *target, keys));
  return bar;
}

}  // namespace lumoq::shell

/*
 * Builds GTK menus from a tree of MenuEntry records and sends item choices back to the shell.
 * default_menu and predefined_item fill entries from the PREDEFINED table and put the product's
 * name into the text. build_menu and build_menu_bar make widgets through fill, which calls
 * build_menu again for each entry that holds items. Each item that can be chosen carries a heap
 * Chosen record, freed when its handler is disconnected. on_activate either runs a standard window
 * or editing action, or stores the check mark and emits "menu-activated". An accelerator is shown
 * on the label whenever it is set, but works as a key only when the target has an accelerator
 * group.
 */
#include "shell/builtins/menu_model.hpp"

#include <array>

#include "shell/builtins/builtins.hpp"
#include "shell/window/main_window.hpp"

namespace lumoq::shell {

namespace {

// One row of the standard-item table; accelerator uses GTK's accelerator syntax and is empty when
// the item has none.
struct Predefined {
  std::string_view action;
  const char* text;  // "%s" stands for the product's name
  const char* accelerator;
};

// predefined_item scans these rows in order, so each action must appear once. The "separator" row
// has empty text because item_widget turns it into a separator widget.
constexpr std::array<Predefined, 13> PREDEFINED = {{
    {"about", "About %s", ""},
    {"quit", "Quit %s", "<Primary>q"},
    {"close_window", "Close Window", "<Primary>w"},
    {"undo", "Undo", "<Primary>z"},
    {"redo", "Redo", "<Primary><Shift>z"},
    {"cut", "Cut", "<Primary>x"},
    {"copy", "Copy", "<Primary>c"},
    {"paste", "Paste", "<Primary>v"},
    {"select_all", "Select All", "<Primary>a"},
    {"fullscreen", "Full Screen", "F11"},
    {"minimize", "Minimise", "<Primary>m"},
    {"maximize", "Maximise", ""},
    {"separator", "", ""},
}};

// menu_kind and menu_kind_name both scan this table in opposite directions, so each name and each
// kind must appear exactly once for the two to stay inverse.
constexpr std::array<std::pair<std::string_view, MenuKind>, 7> KINDS = {{
    {"menu", MenuKind::Menu},
    {"submenu", MenuKind::Submenu},
    {"item", MenuKind::Item},
    {"check", MenuKind::Check},
    {"icon", MenuKind::Icon},
    {"separator", MenuKind::Separator},
    {"predefined", MenuKind::Predefined},
}};

// Matches the action by name, one branch at a time. Window actions call GTK on the target window,
// and the toggles read the window's current state first. Editing actions go to the web view as
// WebKit editing commands. An action that no branch names, such as "separator", does nothing.
void run_action(std::string_view action, const MenuTarget& target, const std::string& product) {
  GtkWindow* window = target.window->window;
  WebKitWebView* view = target.window->view;
  if (action == "quit") return gtk_main_quit();
  if (action == "close_window") return gtk_window_close(window);
  if (action == "minimize") return gtk_window_iconify(window);
  if (action == "about") {
    return gtk_show_about_dialog(window, "program-name", product.c_str(), nullptr);
  }
  if (action == "maximize") {
    return gtk_window_is_maximized(window) ? gtk_window_unmaximize(window)
                                           : gtk_window_maximize(window);
  }
  if (action == "fullscreen") {
    // The GdkWindow is null until the window is realised; `full` is then false and the window is
    // made fullscreen.
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
    const bool full = gdk && (gdk_window_get_state(gdk) & GDK_WINDOW_STATE_FULLSCREEN);
    return full ? gtk_window_unfullscreen(window) : gtk_window_fullscreen(window);
  }
  static constexpr std::pair<std::string_view, const char*> EDITS[] = {
      {"undo", WEBKIT_EDITING_COMMAND_UNDO},   {"redo", WEBKIT_EDITING_COMMAND_REDO},
      {"cut", WEBKIT_EDITING_COMMAND_CUT},     {"copy", WEBKIT_EDITING_COMMAND_COPY},
      {"paste", WEBKIT_EDITING_COMMAND_PASTE}, {"select_all", WEBKIT_EDITING_COMMAND_SELECT_ALL}};
  // Runs the command for the one matching name; the loop goes on to the end, but the names are
  // distinct, so at most one command runs.
  for (const auto& [name, command] : EDITS) {
    if (name == action) webkit_web_view_execute_editing_command(view, command);
  }
}

// What an item's widget needs when it is chosen; freed with the widget.
struct Chosen {
  // Holding the entry by shared pointer keeps it alive as long as the widget, even if the model
  // drops it. Because of this, the check state written in on_activate lands in the model's own
  // entry.
  std::shared_ptr<MenuEntry> entry;
  MenuTarget target;
};

// The handler for "activate" on every item that is not a separator and holds no submenu; data is
// the Chosen record given in fill.
void on_activate(GtkMenuItem* item, gpointer data) {
  const Chosen& chosen = *static_cast<Chosen*>(data);
  MenuEntry& entry = *chosen.entry;
  // Predefined items act in the window and never emit "menu-activated".
  if (entry.type == MenuKind::Predefined) {
    const std::string& product = chosen.target.builtins->product_name();
    return run_action(entry.action, chosen.target, product);
  }
  if (entry.type == MenuKind::Check) {
    // Copies the widget's current mark into the model, so menus built later from the same entry
    // show it.
    entry.checked = gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(item));
  }
  // The window's label goes with the event, so it reaches that window's pages, with the page's own
  // id.
  chosen.target.builtins->emit("menu-activated", {{"id", entry.id}}, &chosen.target.window->label);
}

// Makes the widget for one entry without connecting any signal. A check item starts with the
// entry's mark. The label is an accel label tied to the item so that it can show an accelerator.
GtkWidget* item_widget(const MenuEntry& entry) {
  if (entry.type == MenuKind::Separator ||
      (entry.type == MenuKind::Predefined && entry.action == "separator")) {
    return gtk_separator_menu_item_new();
  }
  GtkWidget* item = entry.type == MenuKind::Check ? gtk_check_menu_item_new() : gtk_menu_item_new();
  if (entry.type == MenuKind::Check) {
    gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(item), entry.checked);
  }
  GtkWidget* label = gtk_accel_label_new(entry.text.c_str());
  gtk_label_set_xalign(GTK_LABEL(label), 0.0f);
  gtk_accel_label_set_accel_widget(GTK_ACCEL_LABEL(label), item);
  // An Icon entry with no icon set falls back to the plain label.
  if (entry.type == MenuKind::Icon && entry.icon) {
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    GRef<GdkPixbuf> pixbuf = entry.icon->pixbuf();
    // The icon is scaled to 16 by 16 whatever its aspect ratio; both pixbufs are released by GRef
    // when the function leaves this block.
    GRef<GdkPixbuf> small(gdk_pixbuf_scale_simple(pixbuf.get(), 16, 16, GDK_INTERP_BILINEAR));
    gtk_box_pack_start(GTK_BOX(box), gtk_image_new_from_pixbuf(small.get()), FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(box), label, TRUE, TRUE, 0);
    gtk_container_add(GTK_CONTAINER(item), box);
  } else {
    gtk_container_add(GTK_CONTAINER(item), label);
  }
  // This only displays the keys; add_keys is what makes them trigger the item, and only when there
  // is an accelerator group.
  if (!entry.accelerator.empty()) {
    guint key = 0;
    GdkModifierType mods = GdkModifierType(0);
    gtk_accelerator_parse(entry.accelerator.c_str(), &key, &mods);
    gtk_accel_label_set_accel(GTK_ACCEL_LABEL(label), key, mods);
  }
  // Disabled entries still get a widget, greyed out.
  gtk_widget_set_sensitive(item, entry.enabled);
  return item;
}

// Binds the accelerator to the item's "activate" signal in the window's group. Popups and tray
// menus have no group, so for them this does nothing.
void add_keys(GtkWidget* item, const MenuEntry& entry, GtkAccelGroup* keys) {
  if (!keys || entry.accelerator.empty()) return;
  guint key = 0;
  GdkModifierType mods = GdkModifierType(0);
  gtk_accelerator_parse(entry.accelerator.c_str(), &key, &mods);
  gtk_widget_add_accelerator(item, "activate", keys, key, mods, GTK_ACCEL_VISIBLE);
}

void fill(GtkMenuShell* shell, const MenuEntry& menu, const MenuTarget& target) {
  for (const std::shared_ptr<MenuEntry>& entry : menu.items) {
    GtkWidget* item = item_widget(*entry);
    // Menus and submenus get a nested GtkMenu, built recursively, and no activate handler of their
    // own.
    if (holds_items(entry->type)) {
      gtk_menu_item_set_submenu(GTK_MENU_ITEM(item), build_menu(*entry, target));
    } else if (!GTK_IS_SEPARATOR_MENU_ITEM(item)) {
      // One Chosen record is allocated per widget. The destroy notify deletes it when the handler
      // is disconnected, as happens when the widget is destroyed, so the record lives exactly as
      // long as the connection.
      g_signal_connect_data(
          item, "activate", G_CALLBACK(on_activate), new Chosen{entry, target},
          [](gpointer data, GClosure*) { delete static_cast<Chosen*>(data); }, GConnectFlags(0));
      add_keys(item, *entry, target.keys);
    }
    gtk_menu_shell_append(shell, item);
  }
}

}  // namespace

// Linear lookup of a kind name; any other text, including different case, gives nullopt.
std::optional<MenuKind> menu_kind(std::string_view name) {
  for (const auto& [known, kind] : KINDS) {
    if (known == name) return kind;
  }
  return std::nullopt;
}

// Falls back to "item" only for a kind missing from KINDS.
std::string_view menu_kind_name(MenuKind kind) {
  for (const auto& [name, known] : KINDS) {
    if (known == kind) return name;
  }
  return "item";
}

bool holds_items(MenuKind kind) { return kind == MenuKind::Menu || kind == MenuKind::Submenu; }

// Replaces only the first "%s"; for example "about" with the product "Foo" gives the text "About
// Foo", the id "about" and no accelerator. It overwrites the type, action, id, text and
// accelerator, and leaves enabled, checked, icon and items as they were. On false the entry is
// unchanged.
bool predefined_item(std::string_view action, MenuEntry& entry, std::string_view product) {
  for (const Predefined& item : PREDEFINED) {
    if (item.action != action) continue;
    std::string text = item.text;
    if (const std::size_t at = text.find("%s"); at != std::string::npos) {
      text.replace(at, 2, product);
    }
    entry.type = MenuKind::Predefined;
    entry.action = std::string(action);
    entry.id = std::string(action);
    entry.text = std::move(text);
    entry.accelerator = item.accelerator;
    return true;
  }
  return false;
}

// Every action listed below is in PREDEFINED, so predefined_item's result is not checked. The
// submenus keep an empty id, and Help has no items.
std::shared_ptr<MenuEntry> default_menu(std::string_view product) {
  const auto submenu = [&](std::string text, std::initializer_list<std::string_view> actions) {
    auto menu = std::make_shared<MenuEntry>();
    menu->type = MenuKind::Submenu;
    menu->text = std::move(text);
    for (const std::string_view action : actions) {
      auto item = std::make_shared<MenuEntry>();
      predefined_item(action, *item, product);
      menu->items.push_back(std::move(item));
    }
    return menu;
  };
  auto menu = std::make_shared<MenuEntry>();
  menu->type = MenuKind::Menu;
  menu->items = {
      submenu(std::string(product), {"about", "separator", "quit"}),
      submenu("File", {"close_window"}),
      submenu("Edit", {"undo", "redo", "separator", "cut", "copy", "paste", "select_all"}),
      submenu("View", {"fullscreen"}),
      submenu("Window", {"minimize", "maximize"}),
      submenu("Help", {})};
  return menu;
}

// gtk_accelerator_parse leaves the key at 0 for text it cannot read, and that is the only failure
// tested. The modifiers are not checked.
Status check_accelerator(std::string_view accelerator) {
  const std::string text(accelerator);
  guint key = 0;
  GdkModifierType mods = GdkModifierType(0);
  gtk_accelerator_parse(text.c_str(), &key, &mods);
  if (key == 0) return fail("\"" + text + "\" is not an accelerator, such as \"<Primary>q\"");
  return ok();
}

// Attaching the group lets the accelerators added in fill work while this menu is in use; the
// returned menu is floating until a parent takes it.
GtkWidget* build_menu(const MenuEntry& menu, const MenuTarget& target) {
  GtkWidget* widget = gtk_menu_new();
  if (target.keys) gtk_menu_set_accel_group(GTK_MENU(widget), target.keys);
  fill(GTK_MENU_SHELL(widget), menu, target);
  return widget;
}

// The bar gets no group itself; its submenus get it from build_menu inside fill.
GtkWidget* build_menu_bar(const MenuEntry& menu, const MenuTarget& target) {
  GtkWidget* bar = gtk_menu_bar_new();
  fill(GTK_MENU_SHELL(bar), menu, target);
  return bar;
}

}  // namespace lumoq::shell

// The menu area: menus and items built by the page, kept in the window's resource table, shown
// as a popup, as menu bars or on a tray icon (menu_model.hpp).

#include <algorithm>

#include "shell/builtins/builtin_env.hpp"
#include "shell/builtins/builtins.hpp"
#include "shell/builtins/menu_model.hpp"
#include "shell/builtins/window_menu.hpp"
#include "shell/window/main_window.hpp"

namespace lumoq::shell {

namespace {

using EntryRef = std::shared_ptr<MenuEntry>;

// A typed lookup in the calling window's resource table; the key defaults to "rid", and
// menu.remove passes "item".
Result<EntryRef> entry_arg(BuiltinEnv& env, const BuiltinArgs& args, const char* key = "rid") {
  Result<ResourceId> rid = args.rid(key);
  if (!rid) return rid.failure();
  return env.state.resources.get<MenuEntry>(*rid);
}

Result<EntryRef> container_arg(BuiltinEnv& env, const BuiltinArgs& args) {
  Result<EntryRef> menu = entry_arg(env, args);
  // Only kinds for which holds_items is true can serve as containers; the rid is read again only
  // to name it in the error, and that read already succeeded above.
  if (menu && !holds_items((*menu)->type)) {
    return fail("the menu item " + std::to_string(*args.rid("rid")) + " holds no items");
  }
  return menu;
}

// A depth-first search of every nested level by object identity: if menu A holds submenu S and S
// holds item I, then contains(A, I) is true.
bool contains(const MenuEntry& menu, const MenuEntry& wanted) {
  return std::any_of(menu.items.begin(), menu.items.end(), [&](const EntryRef& item) {
    return item.get() == &wanted || contains(*item, wanted);
  });
}

// The items named by "items", each fit to go into `menu`.
Result<std::vector<EntryRef>> items_for(BuiltinEnv& env, const BuiltinArgs& args,
                                        const MenuEntry& menu) {
  // Every rid is checked before anything is returned, so one bad item fails the whole call and the
  // container is left untouched.
  Result<std::vector<ResourceId>> rids = args.rids("items");
  if (!rids) return rids.failure();
  std::vector<EntryRef> items;
  for (const ResourceId rid : *rids) {
    Result<EntryRef> item = env.state.resources.get<MenuEntry>(rid);
    if (!item) return item.failure();
    // A top-level menu (kind Menu) never goes inside another entry; submenus can.
    if ((*item)->type == MenuKind::Menu) {
      return fail("the menu " + std::to_string(rid) + " cannot go into another; use a submenu");
    }
    // Refusing the container itself, or any entry that already contains it, keeps the tree free of
    // cycles: with S inside A, putting A into S is refused because contains(A, S) holds.
    if (item->get() == &menu || contains(**item, menu)) {
      return fail("the menu item " + std::to_string(rid) + " cannot go into itself");
    }
    items.push_back(std::move(*item));
  }
  return items;
}

// Adds, removes or inserts items of a container: "append", "prepend" or "insert" (at
// "position").
Result<Reply> put_items(BuiltinEnv& env, const BuiltinArgs& args, std::string_view where) {
  Result<EntryRef> menu = container_arg(env, args);
  if (!menu) return menu.failure();
  Result<std::vector<EntryRef>> items = items_for(env, args, **menu);
  if (!items) return items.failure();
  // Append starts at the end, while prepend and insert start at 0.
  std::size_t at = where == "append" ? (*menu)->items.size() : 0;
  if (where == "insert") {
    Result<std::uint32_t> position = args.count("position");
    if (!position) return position.failure();
    // The position may equal the item count: with 3 items, position 3 appends and position 4 is
    // refused.
    if (*position > (*menu)->items.size()) {
      return fail("the position " + std::to_string(*position) + " is past the menu's " +
                  std::to_string((*menu)->items.size()) + " items");
    }
    at = *position;
  }
  (*menu)->items.insert((*menu)->items.begin() + std::ptrdiff_t(at), items->begin(), items->end());
  // Each command that changes entries calls refresh_menus afterwards; commands that only read,
  // such as menu.items, do not.
  refresh_menus(env.builtins);
  return json_result(nullptr);
}

ResourceId rid_of(BuiltinEnv& env, const EntryRef& entry) {
  // An entry reached through a menu may have no rid in this window yet. An existing rid is reused
  // and otherwise the entry is added, so describing the same item twice gives one rid.
  if (std::optional<ResourceId> rid = env.state.resources.find(*entry)) return *rid;
  return env.state.resources.add(entry);
}

nlohmann::json describe(BuiltinEnv& env, const EntryRef& entry) {
  return {{"rid", rid_of(env, entry)},
          {"kind", menu_kind_name(entry->type)},
          {"id", entry->id},
          {"text", entry->text}};
}

// Pre-order depth-first: an item is checked before its children, and the first match in that order
// is returned. The pointer refers into an items vector and stays valid only until that vector
// changes.
const EntryRef* find_by_id(const MenuEntry& menu, std::string_view id) {
  for (const EntryRef& item : menu.items) {
    if (item->id == id) return &item;
    if (const EntryRef* found = find_by_id(*item, id)) return found;
  }
  return nullptr;
}

Status fill_options(BuiltinEnv& env, const BuiltinArgs& args, MenuEntry& entry) {
  // All six options are read before any failure is reported; failures are then returned in this
  // fixed order.
  Result<std::optional<std::string>> id = args.optional_text("id");
  Result<std::optional<std::string>> text = args.optional_text("text");
  Result<std::optional<bool>> enabled = args.optional_flag("enabled");
  Result<std::optional<bool>> checked = args.optional_flag("checked");
  Result<std::optional<std::string>> accelerator = args.optional_text("accelerator");
  Result<std::optional<ResourceId>> icon = args.optional_rid("icon");
  if (!id) return id.failure();
  if (!text) return text.failure();
  if (!enabled) return enabled.failure();
  if (!checked) return checked.failure();
  if (!accelerator) return accelerator.failure();
  if (!icon) return icon.failure();
  // Only options that are present are written. The plain ones are stored before the accelerator
  // and icon checks, so a later failure leaves them set in entry, and new_entry then discards that
  // entry.
  if (*id) entry.id = **id;
  if (*text) entry.text = **text;
  if (*enabled) entry.enabled = **enabled;
  if (*checked) entry.checked = **checked;
  if (*accelerator) {
    // An accelerator is stored only after check_accelerator accepts it.
    if (Status valid = check_accelerator(**accelerator); !valid) return valid;
    entry.accelerator = **accelerator;
  }
  if (*icon) {
    Result<std::shared_ptr<ImageResource>> image = env.state.resources.get<ImageResource>(**icon);
    if (!image) return image.failure();
    entry.icon = std::move(*image);
  }
  return ok();
}

Result<Reply> new_entry(BuiltinEnv& env, const BuiltinArgs& args) {
  Result<std::string> kind_name = args.text("kind");
  if (!kind_name) return kind_name.failure();
  const std::optional<MenuKind> kind = menu_kind(*kind_name);
  if (!kind) return fail("there is no kind of menu item \"" + *kind_name + "\"");
  auto entry = std::make_shared<MenuEntry>();
  entry->type = *kind;
  // A predefined item needs an "action" that predefined_item recognises. predefined_item fills the
  // entry using the product name, and the options below can still override those fields.
  if (*kind == MenuKind::Predefined) {
    Result<std::string> action = args.text("action");
    if (!action) return action.failure();
    if (!predefined_item(*action, *entry, env.context.config.product_name)) {
      return fail("there is no standard menu item \"" + *action + "\"");
    }
  }
  if (Status filled = fill_options(env, args, *entry); !filled) return filled.failure();
  // Items are taken only for kinds that hold them and only when "items" is given; for any other
  // kind an "items" argument is ignored.
  if (holds_items(*kind) && args.has("items")) {
    Result<std::vector<EntryRef>> items = items_for(env, args, *entry);
    if (!items) return items.failure();
    entry->items = std::move(*items);
  }
  // The new entry's rid is the reply.
  return json_result(env.state.resources.add(std::move(entry)));
}

Result<Reply> remove_item(BuiltinEnv& env, const BuiltinArgs& args) {
  Result<EntryRef> menu = container_arg(env, args);
  if (!menu) return menu.failure();
  Result<EntryRef> item = entry_arg(env, args, "item");
  if (!item) return item.failure();
  auto& items = (*menu)->items;
  // Items are matched by identity, and only the first occurrence is removed.
  const auto at = std::find(items.begin(), items.end(), *item);
  if (at == items.end()) return fail("the menu item is not in that menu");
  items.erase(at);
  refresh_menus(env.builtins);
  return json_result(nullptr);
}

Result<Reply> remove_at(BuiltinEnv& env, const BuiltinArgs& args) {
  Result<EntryRef> menu = container_arg(env, args);
  if (!menu) return menu.failure();
  Result<std::uint32_t> position = args.count("position");
  if (!position) return position.failure();
  auto& items = (*menu)->items;
  // A position past the end is not an error: the reply is null and nothing changes.
  if (*position >= items.size()) return json_result(nullptr);
  // This copy keeps the entry alive after the erase so its rid can be returned; rid_of adds the
  // entry to the table if it had no rid.
  const EntryRef removed = items[*position];
  items.erase(items.begin() + *position);
  refresh_menus(env.builtins);
  return json_result(rid_of(env, removed));
}

Result<Reply> popup(BuiltinEnv& env, const BuiltinArgs& args) {
  Result<EntryRef> menu = container_arg(env, args);
  if (!menu) return menu.failure();
  Result<std::optional<double>> x = args.optional_number("x");
  if (!x) return x.failure();
  Result<std::optional<double>> y = args.optional_number("y");
  if (!y) return y.failure();
  // Any earlier popup of this window is destroyed first, so a window shows at most one popup.
  if (env.state.popup) gtk_widget_destroy(env.state.popup.get());
  GtkWidget* widget = build_menu(**menu, MenuTarget{&env.builtins, &env.window, nullptr});
  // The sunk reference is held in the window's state, which keeps the menu alive while it is
  // shown.
  env.state.popup.reset(GTK_WIDGET(g_object_ref_sink(widget)));
  gtk_menu_attach_to_widget(GTK_MENU(widget), GTK_WIDGET(env.window.window), nullptr);
  gtk_widget_show_all(widget);
  GdkWindow* at = gtk_widget_get_window(GTK_WIDGET(env.window.view));
  // Both x and y are needed, and the view must have a GdkWindow; otherwise the menu opens at the
  // pointer. Coordinates are truncated, so 10.7 becomes 10, and they are taken relative to the
  // view's window.
  if (*x && *y && at) {
    const GdkRectangle point{int(**x), int(**y), 1, 1};
    gtk_menu_popup_at_rect(GTK_MENU(widget), at, &point, GDK_GRAVITY_NORTH_WEST,
                           GDK_GRAVITY_NORTH_WEST, nullptr);
  } else {
    gtk_menu_popup_at_pointer(GTK_MENU(widget), nullptr);
  }
  return json_result(nullptr);
}

// Reads or sets one property of an item.
template <class T>
Result<Reply> property(BuiltinEnv& env, const BuiltinArgs& args, T MenuEntry::*field,
                       const char* key) {
  Result<EntryRef> entry = entry_arg(env, args);
  if (!entry) return entry.failure();
  // A null key means a read: the field's current value is the reply.
  if (!key) return json_result((**entry).*field);
  Result<T> value = [&]() -> Result<T> {
    // bool fields are set from a flag and all others from text, so T is bool or std::string.
    if constexpr (std::is_same_v<T, bool>) {
      return args.flag(key);
    } else {
      return args.text(key);
    }
  }();
  if (!value) return value.failure();
  (**entry).*field = std::move(*value);
  refresh_menus(env.builtins);
  return json_result(nullptr);
}

Result<Reply> checked(BuiltinEnv& env, const BuiltinArgs& args, bool set) {
  Result<EntryRef> entry = entry_arg(env, args);
  // The kind is checked before property runs; a bad rid falls through, and property reports it.
  if (entry && (*entry)->type != MenuKind::Check) return fail("only a check item has a mark");
  return property(env, args, &MenuEntry::checked, set ? "checked" : nullptr);
}

Result<Reply> set_accelerator(BuiltinEnv& env, const BuiltinArgs& args) {
  Result<EntryRef> entry = entry_arg(env, args);
  if (!entry) return entry.failure();
  Result<std::optional<std::string>> accelerator = args.optional_text("accelerator");
  if (!accelerator) return accelerator.failure();
  if (*accelerator) {
    if (Status valid = check_accelerator(**accelerator); !valid) return valid.failure();
  }
  (*entry)->accelerator = accelerator->value_or("");
  refresh_menus(env.builtins);
  return json_result(nullptr);
}

Result<Reply> set_icon(BuiltinEnv& env, const BuiltinArgs& args) {
  Result<EntryRef> entry = entry_arg(env, args);
  if (!entry) return entry.failure();
  // Only items of kind Icon take an icon; whatever optional_image yields for "icon" replaces the
  // old value.
  if ((*entry)->type != MenuKind::Icon) return fail("only an icon item has an icon");
  Result<std::shared_ptr<ImageResource>> image = optional_image(env, args, "icon");
  if (!image) return image.failure();
  (*entry)->icon = std::move(*image);
  refresh_menus(env.builtins);
  return json_result(nullptr);
}

// Shown as a menu bar: in the calling window, or in every window.
Result<Reply> set_as_menu_bar(BuiltinEnv& env, const BuiltinArgs& args, bool every_window) {
  Result<EntryRef> menu = container_arg(env, args);
  if (!menu) return menu.failure();
  // Only the windows open now are covered, because the loop runs over windows() as it is at this
  // call.
  if (!every_window) {
    set_window_menu(env.builtins, env.window, *menu);
  } else {
    for (ShellWindow* window : env.builtins.windows())
      set_window_menu(env.builtins, *window, *menu);
  }
  return json_result(nullptr);
}

// The help and windows menus of macOS's application menu bar; GTK has no such places.
Result<Reply> set_as_special_menu(BuiltinEnv& env, const BuiltinArgs& args) {
  // Only the rid is checked: a bad rid fails as it does in the other commands, and a good one
  // changes nothing.
  Result<EntryRef> menu = container_arg(env, args);
  if (!menu) return menu.failure();
  return json_result(nullptr);
}

}  // namespace

// Several names share one body with a fixed argument. append, prepend and insert differ only in
// where the items go; the read and set pairs differ only in whether a key is given.
// set_as_app_menu covers every window, and set_as_window_menu covers only the caller's window.
void add_menu_area(Implementations& table) {
  table["menu.new"] = new_entry;
  table["menu.append"] = [](BuiltinEnv& e, const BuiltinArgs& a) {
    return put_items(e, a, "append");
  };
  table["menu.prepend"] = [](BuiltinEnv& e, const BuiltinArgs& a) {
    return put_items(e, a, "prepend");
  };
  table["menu.insert"] = [](BuiltinEnv& e, const BuiltinArgs& a) {
    return put_items(e, a, "insert");
  };
  table["menu.remove"] = remove_item;
  table["menu.remove_at"] = remove_at;
  table["menu.items"] = [](BuiltinEnv& env, const BuiltinArgs& args) -> Result<Reply> {
    Result<EntryRef> menu = container_arg(env, args);
    if (!menu) return menu.failure();
    nlohmann::json items = nlohmann::json::array();
    // Each item is described by its rid, kind, id and text, in menu order.
    for (const EntryRef& item : (*menu)->items) items.push_back(describe(env, item));
    return json_result(items);
  };
  table["menu.get"] = [](BuiltinEnv& env, const BuiltinArgs& args) -> Result<Reply> {
    Result<EntryRef> menu = container_arg(env, args);
    if (!menu) return menu.failure();
    Result<std::string> id = args.text("id");
    if (!id) return id.failure();
    const EntryRef* found = find_by_id(**menu, *id);
    // No match gives JSON null rather than an error.
    return json_result(found ? describe(env, *found) : nlohmann::json());
  };
  table["menu.popup"] = popup;
  table["menu.create_default"] = [](BuiltinEnv& env, const BuiltinArgs&) {
    // A fresh default menu built for the product name is added to the table, and its rid is
    // returned.
    return json_result(env.state.resources.add(default_menu(env.context.config.product_name)));
  };
  table["menu.set_as_app_menu"] = [](BuiltinEnv& e, const BuiltinArgs& a) {
    return set_as_menu_bar(e, a, true);
  };
  table["menu.set_as_window_menu"] = [](BuiltinEnv& e, const BuiltinArgs& a) {
    return set_as_menu_bar(e, a, false);
  };
  table["menu.set_as_help_menu"] = set_as_special_menu;
  table["menu.set_as_windows_menu"] = set_as_special_menu;
  table["menu.text"] = [](BuiltinEnv& e, const BuiltinArgs& a) {
    return property(e, a, &MenuEntry::text, nullptr);
  };
  table["menu.set_text"] = [](BuiltinEnv& e, const BuiltinArgs& a) {
    return property(e, a, &MenuEntry::text, "text");
  };
  table["menu.is_enabled"] = [](BuiltinEnv& e, const BuiltinArgs& a) {
    return property(e, a, &MenuEntry::enabled, nullptr);
  };
  table["menu.set_enabled"] = [](BuiltinEnv& e, const BuiltinArgs& a) {
    return property(e, a, &MenuEntry::enabled, "enabled");
  };
  table["menu.is_checked"] = [](BuiltinEnv& e, const BuiltinArgs& a) {
    return checked(e, a, false);
  };
  table["menu.set_checked"] = [](BuiltinEnv& e, const BuiltinArgs& a) {
    return checked(e, a, true);
  };
  table["menu.set_accelerator"] = set_accelerator;
  table["menu.set_icon"] = set_icon;
}

}  // namespace lumoq::shell

// The tray area: tray icons of the window, by number and by their identifier (tray_icon.hpp).
// Of the icon's settings, the template form of an icon and showing the menu on a left click are
// macOS's: on GTK the tray host always shows the menu on a click and draws the icon as given,
// and the indicator has no tooltip, so those three settings are kept but change nothing.

#include "shell/builtins/builtin_env.hpp"
#include "shell/builtins/builtins.hpp"
#include "shell/builtins/tray_icon.hpp"

namespace lumoq::shell {

namespace {

using TrayRef = std::shared_ptr<TrayIcon>;

// Reads the "rid" argument and looks it up as a tray icon; a missing number or a resource of
// another kind fails with the table's message.
Result<TrayRef> tray_arg(BuiltinEnv& env, const BuiltinArgs& args) {
  Result<ResourceId> rid = args.rid("rid");
  if (!rid) return rid.failure();
  return env.state.resources.get<TrayIcon>(*rid);
}

// Visits every resource and skips those that are not tray icons; should two trays share an id, the
// one with the higher number wins, since each later match overwrites the earlier one.
std::optional<ResourceId> tray_by_id(const ResourceTable& table, std::string_view id) {
  std::optional<ResourceId> found;
  table.each([&](ResourceId rid, Resource& resource) {
    const auto* tray = dynamic_cast<const TrayIcon*>(&resource);
    if (tray && tray->id() == id) found = rid;
  });
  return found;
}

// The image named by "icon" goes to set_icon, so a failure to write its picture becomes the
// command's failure.
Status apply_icon(BuiltinEnv& env, const BuiltinArgs& args, TrayIcon& tray) {
  Result<std::shared_ptr<ImageResource>> image = optional_image(env, args, "icon");
  if (!image) return image.failure();
  return tray.set_icon(*image);
}

// Without "menu" the pointer stays null and set_menu takes the tray's menu away; a given number
// must name a menu entry for which holds_items is true, not a plain item.
Status apply_menu(BuiltinEnv& env, const BuiltinArgs& args, TrayIcon& tray) {
  Result<std::optional<ResourceId>> rid = args.optional_rid("menu");
  if (!rid) return rid.failure();
  std::shared_ptr<MenuEntry> menu;
  if (*rid) {
    Result<std::shared_ptr<MenuEntry>> found = env.state.resources.get<MenuEntry>(**rid);
    if (!found) return found.failure();
    if (!holds_items((*found)->type)) return fail("a tray icon's menu must be a menu");
    menu = std::move(*found);
  }
  tray.set_menu(std::move(menu), MenuTarget{&env.builtins, &env.window, nullptr});
  return ok();
}

// Used only for a new tray: the folder is set before anything else, and new_tray applies the icon
// after this, so the first picture is written into the page's folder.
Status apply_texts(const BuiltinArgs& args, TrayIcon& tray) {
  Result<std::optional<std::string>> title = args.optional_text("title");
  if (!title) return title.failure();
  Result<std::optional<std::string>> tooltip = args.optional_text("tooltip");
  if (!tooltip) return tooltip.failure();
  Result<std::optional<std::string>> dir = args.optional_text("temp_dir_path");
  if (!dir) return dir.failure();
  if (Status set = tray.set_temp_dir(*dir); !set) return set;
  // An absent title leaves the indicator's title untouched here, while the tooltip is stored as
  // given, absent or not.
  if (*title) tray.set_title(*title);
  tray.set_tooltip(*tooltip);
  return ok();
}

Result<Reply> new_tray(BuiltinEnv& env, const BuiltinArgs& args) {
  Result<std::optional<std::string>> id = args.optional_text("id");
  if (!id) return id.failure();
  // Counts resources of every kind: with three held the default is "tray-4"; the check below
  // refuses it if a tray already has that id.
  const std::string name = id->value_or("tray-" + std::to_string(env.state.resources.size() + 1));
  if (tray_by_id(env.state.resources, name)) {
    return fail("there is a tray icon \"" + name + "\" already");
  }
  // The tray is configured fully before it is added, so a failing step drops it and no number is
  // given out.
  auto tray = std::make_shared<TrayIcon>(name);
  if (Status texts = apply_texts(args, *tray); !texts) return texts.failure();
  if (Status icon = apply_icon(env, args, *tray); !icon) return icon.failure();
  if (Status menu = apply_menu(env, args, *tray); !menu) return menu.failure();
  const ResourceId rid = env.state.resources.add(tray);
  return json_result({{"rid", rid}, {"id", name}});
}

// A setter of one argument that returns nothing.
template <Status (*apply)(BuiltinEnv&, const BuiltinArgs&, TrayIcon&)>
Result<Reply> setter(BuiltinEnv& env, const BuiltinArgs& args) {
  Result<TrayRef> tray = tray_arg(env, args);
  if (!tray) return tray.failure();
  if (Status done = apply(env, args, **tray); !done) return done.failure();
  return json_result(nullptr);
}

// An absent title clears the indicator's title.
Status apply_title(BuiltinEnv&, const BuiltinArgs& args, TrayIcon& tray) {
  Result<std::optional<std::string>> title = args.optional_text("title");
  if (!title) return title.failure();
  tray.set_title(*title);
  return ok();
}

Status apply_tooltip(BuiltinEnv&, const BuiltinArgs& args, TrayIcon& tray) {
  Result<std::optional<std::string>> tooltip = args.optional_text("tooltip");
  if (!tooltip) return tooltip.failure();
  tray.set_tooltip(*tooltip);
  return ok();
}

Status apply_visible(BuiltinEnv&, const BuiltinArgs& args, TrayIcon& tray) {
  Result<bool> visible = args.flag("visible");
  if (!visible) return visible.failure();
  tray.set_visible(*visible);
  return ok();
}

Status apply_temp_dir(BuiltinEnv&, const BuiltinArgs& args, TrayIcon& tray) {
  Result<std::optional<std::string>> path = args.optional_text("path");
  if (!path) return path.failure();
  return tray.set_temp_dir(*path);
}

// Read and checked, then kept: no effect on GTK.
template <const char* KEY>
Status apply_flag(BuiltinEnv&, const BuiltinArgs& args, TrayIcon&) {
  // Only reads the flag, so its failure is the command's; the tray is left as it was.
  Result<bool> flag = args.flag(KEY);
  return flag ? ok() : Status(flag.failure());
}

// Named arrays, because a template argument of pointer type needs an object with a name, not a
// string literal.
constexpr char AS_TEMPLATE[] = "as_template";
constexpr char ON_LEFT_CLICK[] = "on_left_click";

Status apply_icon_and_template(BuiltinEnv& env, const BuiltinArgs& args, TrayIcon& tray) {
  // The flag is checked first, so a bad "as_template" fails before the icon changes.
  if (Status flag = apply_flag<AS_TEMPLATE>(env, args, tray); !flag) return flag;
  return apply_icon(env, args, tray);
}

}  // namespace

void add_tray_area(Implementations& table) {
  table["tray.new"] = new_tray;
  table["tray.get_by_id"] = [](BuiltinEnv& env, const BuiltinArgs& args) -> Result<Reply> {
    Result<std::string> id = args.text("id");
    if (!id) return id.failure();
    const std::optional<ResourceId> rid = tray_by_id(env.state.resources, *id);
    // Replies null when no tray has that id.
    return json_result(rid ? nlohmann::json(*rid) : nlohmann::json());
  };
  table["tray.remove_by_id"] = [](BuiltinEnv& env, const BuiltinArgs& args) -> Result<Reply> {
    Result<std::string> id = args.text("id");
    if (!id) return id.failure();
    const std::optional<ResourceId> rid = tray_by_id(env.state.resources, *id);
    if (!rid) return fail("there is no tray icon \"" + *id + "\"");
    // The number was just found, so close's result needs no check.
    env.state.resources.close(*rid);
    return json_result(nullptr);
  };
  // Each setter reads "rid" first, then its own argument, and replies null on success.
  table["tray.set_icon"] = setter<apply_icon>;
  table["tray.set_icon_as_template"] = setter<apply_flag<AS_TEMPLATE>>;
  table["tray.set_icon_with_as_template"] = setter<apply_icon_and_template>;
  table["tray.set_menu"] = setter<apply_menu>;
  table["tray.set_show_menu_on_left_click"] = setter<apply_flag<ON_LEFT_CLICK>>;
  table["tray.set_temp_dir_path"] = setter<apply_temp_dir>;
  table["tray.set_title"] = setter<apply_title>;
  table["tray.set_tooltip"] = setter<apply_tooltip>;
  table["tray.set_visible"] = setter<apply_visible>;
}

}  // namespace lumoq::shell

/*
 * Builds the standard catalogue of built-in commands and their permissions from one static table
 * of areas. For each area row, builtin_catalogue names every command "<area>.<name>" and gives it
 * an allow and a deny permission. The allow permission also goes into the area's default set when
 * the name is among the row's defaults, and core_default_set then concatenates all those default
 * sets. permission_for and area_of derive names the same way everywhere, so the catalogue and the
 * permission checks agree on spelling.
 */
#include "shell/builtins/catalogue.hpp"

#include <initializer_list>

namespace lumoq::shell {

namespace {

// One row per area, defaults first and then the catalogued-only names; this order becomes the
// order of the area's commands and permissions.
struct AreaCommands {
  const char* area;
  std::initializer_list<const char*> defaults;  // in the area's default set
  std::initializer_list<const char*> others;    // catalogued, not in the default set
};

// The standard catalogue. The default sets hold 8, 4, 5, 22, 8, 1, 12, 4 and 28 commands.
const AreaCommands AREAS[] = {
    {"application",
     {"name", "version", "identifier", "bundle_type", "shell_version", "supports_multiple_windows",
      "register_listener", "remove_listener"},
     {"show", "hide", "set_theme", "exit"}},
    {"event", {"emit", "emit_to", "listen", "unlisten"}, {}},
    {"image", {"new", "from_bytes", "from_path", "rgba", "size"}, {}},
    {"menu",
     {"new",
      "append",
      "prepend",
      "insert",
      "remove",
      "remove_at",
      "items",
      "get",
      "popup",
      "create_default",
      "set_as_app_menu",
      "set_as_window_menu",
      "set_as_help_menu",
      "set_as_windows_menu",
      "text",
      "set_text",
      "is_enabled",
      "set_enabled",
      "is_checked",
      "set_checked",
      "set_accelerator",
      "set_icon"},
     {}},
    {"path",
     {"resolve", "resolve_directory", "normalize", "join", "dirname", "extname", "basename",
      "is_absolute"},
     {}},
    {"resources", {"close"}, {}},
    {"tray",
     {"new", "get_by_id", "remove_by_id", "set_icon", "set_icon_as_template",
      "set_icon_with_as_template", "set_menu", "set_show_menu_on_left_click", "set_temp_dir_path",
      "set_title", "set_tooltip", "set_visible"},
     {}},
    {"webview",
     {"list", "position", "size", "internal_toggle_devtools"},
     {"create", "close", "set_size", "set_position", "set_focus", "set_zoom", "print", "reparent"}},
    {"window",
     {"list",
      "inner_position",
      "outer_position",
      "inner_size",
      "outer_size",
      "scale_factor",
      "current_monitor",
      "primary_monitor",
      "available_monitors",
      "monitor_from_point",
      "cursor_position",
      "title",
      "theme",
      "is_fullscreen",
      "is_minimized",
      "is_maximized",
      "is_focused",
      "is_decorated",
      "is_resizable",
      "is_maximizable",
      "is_minimizable",
      "is_closable",
      "is_visible",
      "is_enabled",
      "is_always_on_top",
      "activity_name",
      "scene_identifier",
      "internal_toggle_maximize"},
     {"create",         "close",        "destroy",           "show",
      "hide",           "minimize",     "unminimize",        "maximize",
      "unmaximize",     "center",       "set_title",         "set_size",
      "set_min_size",   "set_max_size", "set_position",      "set_resizable",
      "set_fullscreen", "set_focus",    "set_always_on_top", "set_decorations",
      "start_dragging"}},
};

// Only underscores change: "set_as_app_menu" becomes "set-as-app-menu", and letters and dots are
// kept.
std::string hyphenated(std::string_view name) {
  std::string out(name);
  for (char& c : out) {
    if (c == '_') c = '-';
  }
  return out;
}

void add_command(AreaCatalogue& area, const char* name, bool in_default) {
  // For the area "menu" and the name "set_text" this is "menu.set_text", with the permissions
  // "menu:allow-set-text" and "menu:deny-set-text".
  const std::string command = area.area + "." + name;
  area.commands.push_back(command);
  const std::string allow = permission_for(command, true);
  // Each permission lists its one command as allowed or as denied; the allow entry is pushed
  // before the deny one, so a command's two permissions sit next to each other.
  area.permissions.push_back({allow, {command}, {}});
  area.permissions.push_back({permission_for(command, false), {}, {command}});
  // Only the allow permission joins the default set; the deny one is catalogued but is never in
  // any default set.
  if (in_default) area.default_set.permissions.push_back(allow);
}

}  // namespace

std::string_view area_of(std::string_view command) {
  // Splits at the first dot, so "a.b.c" has the area "a".
  const std::size_t dot = command.find('.');
  return dot == std::string_view::npos ? std::string_view() : command.substr(0, dot);
}

std::string permission_for(std::string_view command, bool allow) {
  const std::string_view area = area_of(command);
  // The name is what follows the area and its dot. With no dot the area is empty and the whole
  // command is the name, so "ping" gives ":allow-ping".
  const std::string_view name = command.substr(area.size() + (area.empty() ? 0 : 1));
  return std::string(area) + (allow ? ":allow-" : ":deny-") + hyphenated(name);
}

std::vector<AreaCatalogue> builtin_catalogue() {
  std::vector<AreaCatalogue> areas;
  for (const AreaCommands& spec : AREAS) {
    AreaCatalogue area;
    area.area = spec.area;
    // The identifier is built from the area string, for example "tray:default".
    area.default_set.identifier = area.area + ":default";
    // The resources row yields one command, "resources.close", two permissions and a default set
    // of one. The webview row yields 12 commands, and only the first 4 of them are in its default
    // set.
    for (const char* name : spec.defaults) add_command(area, name, true);
    for (const char* name : spec.others) add_command(area, name, false);
    areas.push_back(std::move(area));
  }
  return areas;
}

PermissionSet core_default_set(const std::vector<AreaCatalogue>& areas) {
  // Permissions are appended in area order with no deduplication; every name carries its area
  // prefix, so two areas cannot collide.
  PermissionSet core{std::string(CORE_DEFAULT_SET), {}};
  for (const AreaCatalogue& area : areas) {
    core.permissions.insert(core.permissions.end(), area.default_set.permissions.begin(),
                            area.default_set.permissions.end());
  }
  return core;
}

}  // namespace lumoq::shell

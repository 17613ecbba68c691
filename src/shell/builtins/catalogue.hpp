#pragma once
// The shell's standard catalogue of its nine built-in areas (application, event, image, menu,
// path, resources, tray, webview, window) and the permission sets made from it.
//
// Naming, the one place where it is defined:
//   command          "<area>.<command>"            e.g. "window.inner_size", "menu.set_text"
//   permissions      "<area>:allow-<command>"      e.g. "window:allow-inner-size"
//                    "<area>:deny-<command>"       (underscores of the command become hyphens)
//   an area's set    "<area>:default"
//   the core set     "core:default"                the union of the nine areas' default sets
// The page calls a built-in through window.__SHELL__.invoke with its command name, for example
// invoke("path.join", {paths: ["a", "b"]}). The program's own command names have no dot, so
// the two never meet.
//
// Commands of an area that are not in its default set are catalogued (they have their two
// permissions) but nothing grants them.

#include <string>
#include <string_view>
#include <vector>

#include "shell/builtins/permission_tables.hpp"

namespace lumoq::shell {

inline constexpr std::string_view CORE_DEFAULT_SET = "core:default";

// The nine areas, in the order above.
std::vector<AreaCatalogue> builtin_catalogue();

// "core:default": every area's default set.
PermissionSet core_default_set(const std::vector<AreaCatalogue>& areas);

// "<area>:allow-<command>" for the command "<area>.<command>"; `allow` false gives the deny one.
std::string permission_for(std::string_view command, bool allow);

// The area of an area-qualified name ("window" for "window.title"); empty when it has no dot.
std::string_view area_of(std::string_view command);

}  // namespace lumoq::shell

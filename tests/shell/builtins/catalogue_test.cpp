// The catalogue of the shell's built-in commands and the program's grant, read from the data
// that build_app_context puts into the context.

#include "shell/builtins/catalogue.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "app/app_context.hpp"
#include "shell/builtins/builtins.hpp"
#include "shell/builtins/permission_check.hpp"

namespace lumoq::shell {
namespace {

// Built once, on the first call, from the embedded assets, and then shared by every test in this
// file.
const AppContext& context() {
  static const AppContext built = build_app_context(embedded_asset_source());
  return built;
}
const PermissionTables& tables() { return context().permissions; }

// Keeps the command names of grant entries that allow, in the grant's order. Entries that deny are
// skipped.
std::vector<std::string> admitted() {
  std::vector<std::string> names;
  for (const GrantEntry& entry : tables().grant) {
    if (entry.allow) names.push_back(entry.command);
  }
  return names;
}

// Counts the admitted commands of each area, taking the area from the command name, and compares
// two things with the same table: those counts and each area's default-set size. The nine counts
// add up to 8+4+5+22+8+1+12+4+28 = 92, which is also the size of core:default.
TEST(BuiltinCatalogue, TheGrantAdmitsTheCountsOfEveryArea) {
  const std::map<std::string, std::size_t> wanted = {
      {"application", 8}, {"event", 4}, {"image", 5},   {"menu", 22},  {"path", 8},
      {"resources", 1},   {"tray", 12}, {"webview", 4}, {"window", 28}};
  std::map<std::string, std::size_t> granted, defaults;
  for (const std::string& command : admitted()) ++granted[std::string(area_of(command))];
  for (const AreaCatalogue& area : tables().areas) {
    defaults[area.area] = area.default_set.permissions.size();
  }
  EXPECT_EQ(granted, wanted);
  EXPECT_EQ(defaults, wanted);
  EXPECT_EQ(admitted().size(), 92u);
  EXPECT_EQ(tables().core_default.identifier, "core:default");
  EXPECT_EQ(tables().core_default.permissions.size(), 92u);
}

// Each area has exactly two permissions per command, and each permission lists exactly one command
// in allow or deny. permission_for turns window.inner_size into window:allow-inner-size: the area
// becomes the prefix and the underscore a hyphen.
TEST(BuiltinCatalogue, EveryCommandHasAnAllowAndADenyPermissionAndNoNameRepeats) {
  std::set<std::string> commands, permissions;
  for (const AreaCatalogue& area : tables().areas) {
    EXPECT_EQ(area.default_set.identifier, area.area + ":default");
    EXPECT_EQ(area.permissions.size(), 2 * area.commands.size()) << area.area;
    for (const std::string& command : area.commands) {
      EXPECT_EQ(area_of(command), area.area);
      EXPECT_TRUE(commands.insert(command).second) << command;
      // None of these characters may appear in a command name, since '-' and ':' occur in the
      // permission identifiers.
      EXPECT_EQ(command.find_first_of("-:| "), std::string::npos) << command;
    }
    for (const Permission& permission : area.permissions) {
      EXPECT_TRUE(permissions.insert(permission.identifier).second) << permission.identifier;
      EXPECT_EQ(permission.allow.size() + permission.deny.size(), 1u);
    }
  }
  EXPECT_EQ(permission_for("window.inner_size", true), "window:allow-inner-size");
  EXPECT_EQ(permission_for("window.inner_size", false), "window:deny-inner-size");
  EXPECT_TRUE(permissions.count("application:allow-hide"));
  EXPECT_TRUE(permissions.count("window:deny-close"));
}

// Each grant entry is tied to the window pattern "main" and to the embedded page's origin, and
// allows.
TEST(BuiltinCatalogue, TheGrantIsForTheWindowMainAndTheEmbeddedPageOnly) {
  for (const GrantEntry& entry : tables().grant) {
    EXPECT_EQ(entry.windows.text, "main") << entry.command;
    EXPECT_EQ(entry.origin, OriginScope::EmbeddedPage);
    EXPECT_TRUE(entry.allow) << entry.command;
  }
}

TEST(BuiltinCatalogue, EveryAdmittedCommandIsReachableFromTheMainWindowsPage) {
  for (const std::string& command : admitted()) {
    EXPECT_TRUE(is_builtin(tables(), command)) << command;
    EXPECT_TRUE(Builtins::implemented(command)) << command;
    const Status checked = check_builtin(tables(), command, {"main", "app://localhost"});
    EXPECT_TRUE(checked) << command << ": " << checked.error();
  }
}

TEST(BuiltinCatalogue, RefusalsNameTheCommandAndWhatIsMissing) {
  struct Case {
    const char* command;
    const char* window;
    const char* origin;
    const char* text;
  };
  // The first four commands are catalogued but not admitted. The rest are admitted but asked for
  // from the wrong window or origin. Labels compare case-sensitively, so "Main" is refused, and
  // "null" is refused like any other foreign origin.
  const Case cases[] = {
      {"application.hide", "main", "app://localhost",
       "application.hide is not allowed: it needs the permission application:allow-hide, which "
       "is not granted"},
      {"window.close", "main", "app://localhost",
       "window.close is not allowed: it needs the permission window:allow-close, which is not "
       "granted"},
      {"window.set_size", "main", "app://localhost",
       "window.set_size is not allowed: it needs the permission window:allow-set-size, which is "
       "not granted"},
      {"webview.close", "main", "app://localhost",
       "webview.close is not allowed: it needs the permission webview:allow-close, which is not "
       "granted"},
      {"window.inner_size", "second", "app://localhost",
       "window.inner_size is not allowed in the window \"second\": the permission "
       "window:allow-inner-size is granted to the windows \"main\" only"},
      {"window.inner_size", "Main", "app://localhost",
       "window.inner_size is not allowed in the window \"Main\": the permission "
       "window:allow-inner-size is granted to the windows \"main\" only"},
      {"path.join", "main", "https://example.com",
       "path.join is not allowed from the origin https://example.com: the permission "
       "path:allow-join is granted to the embedded page only"},
      {"event.emit", "main", "null",
       "event.emit is not allowed from the origin null: the permission event:allow-emit is "
       "granted to the embedded page only"},
  };
  for (const Case& c : cases) {
    const Status checked = check_builtin(tables(), c.command, {c.window, c.origin});
    ASSERT_FALSE(checked) << c.command;
    EXPECT_EQ(checked.error(), c.text);
  }
}

// The names tried include the program's own commands, a bare area, names with an empty part, an
// unknown command, other case, a trailing space, an extra part and the empty string. Each of them
// must fail.
TEST(BuiltinCatalogue, TheProgramsCommandsAndOtherNamesAreNoBuiltins) {
  for (const char* name :
       {"inspect", "read_audio", "lookup", "manager", "register", "window", "window.", ".title",
        "window.nope", "Window.title", "window.title ", "tray.new.x", ""}) {
    EXPECT_FALSE(is_builtin(tables(), name)) << name;
  }
  EXPECT_TRUE(is_builtin(tables(), "window.close"));  // catalogued, though refused
}

// Copies the tables and appends grant entries made from a set holding only path:deny-join, for
// windows matching "m*", which takes in "main". The deny then refuses path.join despite the
// default allow, while the other path commands stay admitted.
TEST(BuiltinPermissions, ADenyInTheGrantWinsOverAnAllow) {
  PermissionTables denied = tables();
  const PermissionSet deny{"test:deny", {"path:deny-join"}};
  for (GrantEntry& entry : grant_of(denied.areas, deny, {"m*"})) {
    denied.grant.push_back(std::move(entry));
  }
  const Status checked = check_builtin(denied, "path.join", {"main", "app://localhost"});
  ASSERT_FALSE(checked);
  EXPECT_EQ(checked.error(), "path.join is not allowed: the permission path:deny-join denies it");
  EXPECT_TRUE(check_builtin(denied, "path.basename", {"main", "app://localhost"}));
}

// '*' matches any run of characters, including none, and '?' matches exactly one. The whole label
// must match, so "main" fails on "main2" and "mai", and the empty pattern matches only the empty
// label.
TEST(BuiltinPermissions, WindowPatterns) {
  struct Case {
    const char* pattern;
    const char* label;
    bool matches;
  };
  const Case cases[] = {
      {"main", "main", true},  {"main", "main2", false}, {"main", "mai", false},
      {"main", "", false},     {"*", "", true},          {"*", "anything", true},
      {"m*n", "main", true},   {"m*n", "mainx", false},  {"?ain", "main", true},
      {"?ain", "ain", false},  {"*-*", "a-b-c", true},   {"a*b*c", "abxbc", true},
      {"a*b*c", "acb", false}, {"", "", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(label_matches({c.pattern}, c.label), c.matches) << c.pattern << " / " << c.label;
  }
}

}  // namespace
}  // namespace lumoq::shell

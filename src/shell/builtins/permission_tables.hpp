#pragma once
// The permission tables of the shell's built-in commands, as plain data in the application
// context: the catalogue of the built-in areas with an allow and a deny permission for every
// command and each area's default set, the core default set, and the grant that admits commands
// to windows by label and to the embedded page's origin.

#include <string>
#include <vector>

namespace lumoq::shell {

// One permission: "<area>:allow-<command>" admits the command, "<area>:deny-<command>" refuses
// it even where it is also allowed. Commands are area-qualified names (builtins/catalogue.hpp).
struct Permission {
  std::string identifier;
  std::vector<std::string> allow;
  std::vector<std::string> deny;
};

// A named set of permissions, such as an area's "<area>:default" or "core:default".
struct PermissionSet {
  std::string identifier;
  std::vector<std::string> permissions;
};

struct AreaCatalogue {
  std::string area;
  std::vector<std::string> commands;  // area-qualified
  std::vector<Permission> permissions;
  PermissionSet default_set;
};

// A window label pattern: '*' stands for any run of characters, '?' for one; every other
// character stands for itself. "main" thus matches the window "main" alone.
struct WindowPattern {
  std::string text;
};

// Which pages a grant entry is for. Only the embedded page exists as a scope: no remote origin
// is ever granted anything.
enum class OriginScope { EmbeddedPage };

// One admitted (or, with allow false, refused) command for the windows matching `windows`.
struct GrantEntry {
  std::string command;
  std::string permission;  // the permission it came from
  WindowPattern windows;
  OriginScope origin = OriginScope::EmbeddedPage;
  bool allow = true;
};

struct PermissionTables {
  std::vector<AreaCatalogue> areas;
  PermissionSet core_default;
  std::vector<GrantEntry> grant;
};

}  // namespace lumoq::shell

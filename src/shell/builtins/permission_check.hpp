#pragma once
// The grant made from a permission set, and the check of one call of a built-in command against
// it. The check runs in the bridge before the command does anything.

#include <string_view>
#include <vector>

#include "lumoq/result.hpp"
#include "shell/builtins/permission_tables.hpp"

namespace lumoq::shell {

// Whether a window label matches a pattern ('*' any run, '?' one character).
bool label_matches(const WindowPattern& pattern, std::string_view label);

// One entry per command that the set's permissions allow or deny, for the windows matching
// `windows` and the embedded page.
std::vector<GrantEntry> grant_of(const std::vector<AreaCatalogue>& areas, const PermissionSet& set,
                                 const WindowPattern& windows);

// Whether the name is one of the catalogued built-in commands.
bool is_builtin(const PermissionTables& tables, std::string_view command);

// Who makes the call: the label of the calling window and the origin of the calling page.
struct Caller {
  std::string_view window;
  std::string_view origin;
};

// Admitted, or the refusal: a sentence naming the command and the permission, window or origin
// that is missing.
Status check_builtin(const PermissionTables& tables, std::string_view command,
                     const Caller& caller);

}  // namespace lumoq::shell

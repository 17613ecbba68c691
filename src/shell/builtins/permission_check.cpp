/*
 * Decides whether a caller, given by its window label and origin, may run a builtin command, using
 * a grant flattened from permission sets. grant_of expands each set's permission ids, through the
 * area catalogues, into one GrantEntry per allowed or denied command, with the set's window
 * pattern and the embedded-page origin. check_builtin scans that grant for the command: a deny
 * that covers the caller wins at once, then any allow that covers it passes, and otherwise the
 * failure says whether the window or the origin failed to match. label_matches supplies the glob
 * matching with "*" and "?".
 */
#include "shell/builtins/permission_check.hpp"

#include <algorithm>
#include <string>

#include "shell/builtins/catalogue.hpp"
#include "shell/origins.hpp"

namespace lumoq::shell {

namespace {

// Returns the first permission with this identifier across all areas, or nullptr when none has it.
const Permission* find_permission(const std::vector<AreaCatalogue>& areas, std::string_view id) {
  for (const AreaCatalogue& area : areas) {
    for (const Permission& permission : area.permissions) {
      if (permission.identifier == id) return &permission;
    }
  }
  return nullptr;
}

// EmbeddedPage is the only scope, and it matches only an exact PAGE_ORIGIN.
bool origin_in(OriginScope scope, std::string_view origin) {
  switch (scope) {
    case OriginScope::EmbeddedPage:
      return origin == PAGE_ORIGIN;
  }
  return false;
}

// An entry covers a caller only when both its window pattern and its origin scope match.
bool covers(const GrantEntry& entry, const Caller& caller) {
  return label_matches(entry.windows, caller.window) && origin_in(entry.origin, caller.origin);
}

std::string quoted_patterns(const std::vector<const GrantEntry*>& entries) {
  std::string out;
  for (const GrantEntry* entry : entries) {
    if (!out.empty()) out += ", ";
    out += "\"" + entry->windows.text + "\"";
  }
  return out;
}

}  // namespace

// A case-sensitive glob where "?" takes one character and "*" any run. On a mismatch it backtracks
// to the last star, letting the star take one more character. For "a*b" against "acb": "a"
// matches; the star is recorded; "b" fails against "c"; the star takes "c"; "b" matches, so the
// result is true. An empty pattern matches only an empty label.
bool label_matches(const WindowPattern& pattern, std::string_view label) {
  const std::string_view text = pattern.text;
  std::size_t p = 0, l = 0, star = std::string_view::npos, resume = 0;
  while (l < label.size()) {
    if (p < text.size() && (text[p] == '?' || text[p] == label[l])) {
      ++p, ++l;
    } else if (p < text.size() && text[p] == '*') {
      star = p++;
      resume = l;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      l = ++resume;
    } else {
      return false;
    }
  }
  while (p < text.size() && text[p] == '*') ++p;
  return p == text.size();
}

// Ids that no area defines add no entries; the order of the set and of each permission's lists is
// kept.
std::vector<GrantEntry> grant_of(const std::vector<AreaCatalogue>& areas, const PermissionSet& set,
                                 const WindowPattern& windows) {
  std::vector<GrantEntry> grant;
  for (const std::string& id : set.permissions) {
    const Permission* permission = find_permission(areas, id);
    if (!permission) continue;
    for (const std::string& command : permission->allow) {
      grant.push_back({command, id, windows, OriginScope::EmbeddedPage, true});
    }
    for (const std::string& command : permission->deny) {
      grant.push_back({command, id, windows, OriginScope::EmbeddedPage, false});
    }
  }
  return grant;
}

// The command must be listed in the catalogue of the area that area_of names for it.
bool is_builtin(const PermissionTables& tables, std::string_view command) {
  const std::string_view area = area_of(command);
  return std::any_of(tables.areas.begin(), tables.areas.end(), [&](const AreaCatalogue& catalogue) {
    return catalogue.area == area && std::find(catalogue.commands.begin(), catalogue.commands.end(),
                                               command) != catalogue.commands.end();
  });
}

// Denies are checked in the same pass as the allows are gathered, so a covering deny fails at once
// even when a later allow would cover the caller; denies that do not cover the caller are ignored.
Status check_builtin(const PermissionTables& tables, std::string_view command,
                     const Caller& caller) {
  const std::string name(command);
  std::vector<const GrantEntry*> allows;
  for (const GrantEntry& entry : tables.grant) {
    if (entry.command != command) continue;
    if (!entry.allow && covers(entry, caller)) {
      return fail(name + " is not allowed: the permission " + entry.permission + " denies it");
    }
    if (entry.allow) allows.push_back(&entry);
  }
  // No allow entry names the command at all, whatever its window or origin.
  if (allows.empty()) {
    return fail(name + " is not allowed: it needs the permission " + permission_for(command, true) +
                ", which is not granted");
  }
  if (std::any_of(allows.begin(), allows.end(),
                  [&](const auto* e) { return covers(*e, caller); })) {
    return ok();
  }
  // Tells a window mismatch from an origin mismatch for the message; the permission named is the
  // first allow's, even when several allow entries exist.
  const bool window_ok = std::any_of(allows.begin(), allows.end(), [&](const auto* e) {
    return label_matches(e->windows, caller.window);
  });
  const std::string& permission = allows.front()->permission;
  if (window_ok) {
    return fail(name + " is not allowed from the origin " + std::string(caller.origin) +
                ": the permission " + permission + " is granted to the embedded page only");
  }
  return fail(name + " is not allowed in the window \"" + std::string(caller.window) +
              "\": the permission " + permission + " is granted to the windows " +
              quoted_patterns(allows) + " only");
}

}  // namespace lumoq::shell

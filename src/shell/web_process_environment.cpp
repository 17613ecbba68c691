/*
 * Prepares the environment the web processes inherit. GLIBC_TUNABLES gains the two malloc tunables
 * unless they are already named, and Malloc is set only when it is absent.
 */
#include "shell/web_process_environment.hpp"

#include <glib.h>

#include <array>

namespace lumoq::shell {

namespace {

struct Tunable {
  std::string_view name;
  std::string_view value;
};

constexpr std::array<Tunable, 2> WEB_PROCESS_TUNABLES{{
    {"glibc.malloc.hugetlb", "1"},
    {"glibc.malloc.arena_max", "1"},
}};

// The web view engine's switch to the system allocator.
constexpr const char* SYSTEM_ALLOCATOR_VARIABLE = "Malloc";

// Walks the colon-separated pairs and compares the text before '=' with name; a pair without '='
// is compared whole. For "a=1:glibc.malloc.arena_max=4" and arena_max, the second pair matches.
bool sets(std::string_view tunables, std::string_view name) {
  while (!tunables.empty()) {
    const std::size_t end = tunables.find(':');
    const std::string_view pair = tunables.substr(0, end);
    if (pair.substr(0, pair.find('=')) == name) return true;
    if (end == std::string_view::npos) break;
    tunables.remove_prefix(end + 1);
  }
  return false;
}

}  // namespace

std::string web_process_tunables(std::string_view tunables) {
  std::string out(tunables);
  for (const Tunable& tunable : WEB_PROCESS_TUNABLES) {
    // Example: "glibc.malloc.arena_max=4" becomes
    // "glibc.malloc.arena_max=4:glibc.malloc.hugetlb=1", keeping the user's 4. Empty input gives
    // the two pairs with no leading colon.
    if (sets(tunables, tunable.name)) continue;
    if (!out.empty()) out += ':';
    out += tunable.name;
    out += '=';
    out += tunable.value;
  }
  return out;
}

void prepare_web_process_environment() {
  const char* now = g_getenv("GLIBC_TUNABLES");
  const std::string tunables = web_process_tunables(now ? now : "");
  // Overwriting is harmless because every pair the user already had is kept in the new text.
  g_setenv("GLIBC_TUNABLES", tunables.c_str(), TRUE);
  g_setenv(SYSTEM_ALLOCATOR_VARIABLE, "1", FALSE);  // FALSE: the user's own value stays
}

}  // namespace lumoq::shell

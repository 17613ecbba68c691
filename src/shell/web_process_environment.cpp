#include "shell/web_process_environment.hpp"

#include <glib.h>

namespace lumoq::shell {

namespace {

constexpr std::string_view HUGE_PAGES_TUNABLE = "glibc.malloc.hugetlb";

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

std::string tunables_with_huge_pages(std::string_view tunables) {
  std::string out(tunables);
  if (sets(tunables, HUGE_PAGES_TUNABLE)) return out;
  if (!out.empty()) out += ':';
  out += HUGE_PAGES_TUNABLE;
  out += "=1";
  return out;
}

void prepare_web_process_environment() {
  const char* now = g_getenv("GLIBC_TUNABLES");
  const std::string tunables = tunables_with_huge_pages(now ? now : "");
  g_setenv("GLIBC_TUNABLES", tunables.c_str(), TRUE);
}

}  // namespace lumoq::shell

// lumoq-print-grant: the built-in commands that the program's grant admits, one JSON array of
// names, for the window tests (they call every one of them from the page).

#include <cstdio>

#include "app/app_context.hpp"
#include "json/json_text.hpp"

int main() {
  const lumoq::shell::AppContext context =
      lumoq::build_app_context(lumoq::shell::embedded_asset_source());
  nlohmann::json names = nlohmann::json::array();
  for (const lumoq::shell::GrantEntry& entry : context.permissions.grant) {
    if (entry.allow) names.push_back(entry.command);
  }
  std::puts(lumoq::write_json(names).c_str());
  return 0;
}

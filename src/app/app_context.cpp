#include "app/app_context.hpp"

#include <string>
#include <utility>

#include "shell/builtins/catalogue.hpp"
#include "shell/builtins/permission_check.hpp"

namespace lumoq {

namespace {

// The one window's label, which the permission grant names.
constexpr std::string_view MAIN_WINDOW = "main";

// "0.1.0" into its parts; the text is a constant, so every part is a plain number.
shell::Version parse_version(std::string_view text) {
  shell::Version version;
  std::uint64_t* parts[] = {&version.major, &version.minor, &version.patch};
  std::size_t part = 0;
  for (const char c : text) {
    if (c == '.') {
      ++part;
    } else if (part < 3) {
      *parts[part] = *parts[part] * 10 + std::uint64_t(c - '0');
    }
  }
  return version;
}

// The shell's catalogue of its built-in commands and its core default set, granted to the
// window "main" alone (the pattern has no wildcard) and to the embedded page only: 92 commands.
shell::PermissionTables permission_tables() {
  shell::PermissionTables tables;
  std::vector<shell::AreaCatalogue> areas = shell::builtin_catalogue();
  tables.core_default = shell::core_default_set(areas);
  tables.areas = std::move(areas);
  tables.grant = shell::grant_of(tables.areas, tables.core_default, {std::string(MAIN_WINDOW)});
  return tables;
}

}  // namespace

shell::WindowConfig main_window_config() {
  shell::WindowConfig window;
  window.label = std::string(MAIN_WINDOW);
  window.url = "index.html";
  window.title = std::string(PRODUCT_NAME);
  window.width = 520.0;
  window.height = 760.0;
  window.min_width = 420.0;
  window.min_height = 560.0;
  window.background = shell::Rgba{8, 8, 10, 255};
  return window;
}

shell::AppContext build_app_context(shell::AssetSource assets) {
  shell::AppContext context;
  context.config.product_name = std::string(PRODUCT_NAME);
  context.config.version = std::string(VERSION);
  context.config.identifier = std::string(IDENTIFIER);
  context.config.windows = {main_window_config()};
  context.config.content_security_policy = std::string(CONTENT_SECURITY_POLICY);
  context.config.global_script_interface = true;
  context.assets = std::move(assets);
  context.package.name = std::string(PRODUCT_NAME);
  context.package.version = parse_version(VERSION);
  context.permissions = permission_tables();
  context.package.description = std::string(DESCRIPTION);
  context.package.authors = "";
  context.package.package_name = std::string(PACKAGE_NAME);
  context.icon = {shell::embedded_window_icon(), WINDOW_ICON_SIZE, WINDOW_ICON_SIZE};
  return context;
}

}  // namespace lumoq

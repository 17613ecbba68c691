#pragma once
// The application context that the shell is built from: the program's configuration, its
// assets, its window icon, its package information and the permission tables of the shell's
// built-in commands. Plain data; the program fills it (app/app_context.cpp) and the shell only
// reads it.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "shell/assets/asset_source.hpp"
#include "shell/builtins/permission_tables.hpp"

namespace lumoq::shell {

struct Rgba {
  std::uint8_t red = 0, green = 0, blue = 0, alpha = 255;
};

// One window. Sizes are logical pixels. Fields left alone keep the shell's defaults.
struct WindowConfig {
  std::string label = "main";
  std::string url = "index.html";
  std::string title = "LUMOQ Fingerprint";
  double width = 800.0;
  double height = 600.0;
  std::optional<double> min_width;
  std::optional<double> min_height;
  std::optional<Rgba> background;
  bool resizable = true;
  bool drag_drop = true;
};

struct AppConfig {
  std::string product_name;
  std::string version;
  std::string identifier;
  std::vector<WindowConfig> windows;
  std::string content_security_policy;
  bool global_script_interface = true;
};

struct Version {
  std::uint64_t major = 0, minor = 0, patch = 0;
  std::string pre;    // pre-release part, empty when none
  std::string build;  // build part, empty when none
};

struct PackageInfo {
  std::string name;
  Version version;
  std::string description;
  std::string authors;
  std::string package_name;
};

struct WindowIcon {
  std::span<const std::uint8_t> rgba;  // width * height * 4 bytes, rows top to bottom
  int width = 0;
  int height = 0;
};

struct AppContext {
  AppConfig config;
  AssetSource assets;
  WindowIcon icon;
  PackageInfo package;
  PermissionTables permissions;
};

}  // namespace lumoq::shell

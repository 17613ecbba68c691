// The path area: path texts and the base directories of this session (path_ops.hpp).

#include <glib.h>

#include "shell/builtins/builtin_env.hpp"
#include "shell/builtins/path_ops.hpp"

namespace lumoq::shell {

namespace {

// Maps a user-directory name to GLib's special directory. It gives nullopt for an unknown name, or
// when GLib has no directory set for a known one.
std::optional<std::string> user_dir(std::string_view name) {
  static constexpr std::pair<std::string_view, GUserDirectory> DIRS[] = {
      {"audio", G_USER_DIRECTORY_MUSIC},        {"desktop", G_USER_DIRECTORY_DESKTOP},
      {"document", G_USER_DIRECTORY_DOCUMENTS}, {"download", G_USER_DIRECTORY_DOWNLOAD},
      {"picture", G_USER_DIRECTORY_PICTURES},   {"public", G_USER_DIRECTORY_PUBLIC_SHARE},
      {"template", G_USER_DIRECTORY_TEMPLATES}, {"video", G_USER_DIRECTORY_VIDEOS}};
  for (const auto& [known, directory] : DIRS) {
    if (known != name) continue;
    const char* path = g_get_user_special_dir(directory);
    if (path) return std::string(path);
  }
  return std::nullopt;
}

// Built afresh for every call. Environment lookups treat unset and empty variables alike as
// absent. The home directory comes from GLib and the identifier from the app's config.
BaseDirectoryInputs session_inputs(const AppContext& context) {
  return {[](const char* name) -> std::optional<std::string> {
            const char* value = g_getenv(name);
            if (!value || !*value) return std::nullopt;
            return std::string(value);
          },
          g_get_home_dir(), context.config.identifier, user_dir};
}

// Copies the string that GLib allocates and then frees it, so the caller owns plain std::string.
std::string current_dir() {
  char* dir = g_get_current_dir();
  std::string out = dir;
  g_free(dir);
  return out;
}

// A command of one text argument "path" with a text result.
template <std::string (*op)(std::string_view)>
Result<Reply> on_path(BuiltinEnv&, const BuiltinArgs& args) {
  // A missing or non-text "path" argument is returned as that failure, unchanged.
  Result<std::string> path = args.text("path");
  if (!path) return path.failure();
  return json_result(op(*path));
}

// "directory" is required and "path" optional. For example, with the directory "config", the path
// "app/x.json", XDG_CONFIG_HOME unset and home "/home/u", the result is
// "/home/u/.config/app/x.json".
Result<Reply> resolve_directory(BuiltinEnv& env, const BuiltinArgs& args) {
  Result<std::string> name = args.text("directory");
  if (!name) return name.failure();
  Result<std::optional<std::string>> path = args.optional_text("path");
  if (!path) return path.failure();
  // Unknown names and directories that this session lacks come back as failures from
  // base_directory, unchanged.
  Result<std::string> base = base_directory(*name, session_inputs(env.context));
  if (!base) return base.failure();
  return json_result(path->has_value() ? join_paths({*base, **path}) : *base);
}

// These wrappers give the one-argument string_view signature that on_path's template parameter
// needs; path_basename, with its defaulted second parameter, does not fit that parameter as it
// stands.
std::string basename_of(std::string_view path) { return path_basename(path); }
std::string normalized(std::string_view path) { return normalize_path(path); }

}  // namespace

// Registers the path commands by name in the table; each checks its own arguments and replies with
// JSON.
void add_path_area(Implementations& table) {
  table["path.resolve"] = [](BuiltinEnv&, const BuiltinArgs& args) -> Result<Reply> {
    Result<std::vector<std::string>> paths = args.texts("paths");
    if (!paths) return paths.failure();
    // Relative inputs resolve against the process's working directory as it is at the time of the
    // call.
    return json_result(resolve_paths(*paths, current_dir()));
  };
  table["path.resolve_directory"] = resolve_directory;
  table["path.normalize"] = on_path<normalized>;
  table["path.join"] = [](BuiltinEnv&, const BuiltinArgs& args) -> Result<Reply> {
    Result<std::vector<std::string>> paths = args.texts("paths");
    if (!paths) return paths.failure();
    return json_result(join_paths(*paths));
  };
  table["path.dirname"] = on_path<path_dirname>;
  table["path.extname"] = on_path<path_extname>;
  table["path.basename"] = [](BuiltinEnv&, const BuiltinArgs& args) -> Result<Reply> {
    Result<std::string> path = args.text("path");
    if (!path) return path.failure();
    Result<std::optional<std::string>> ext = args.optional_text("ext");
    if (!ext) return ext.failure();
    // With "ext" given, that suffix is stripped from the last part; otherwise the plain last part
    // is returned.
    return json_result(ext->has_value() ? path_basename(*path, **ext) : basename_of(*path));
  };
  table["path.is_absolute"] = [](BuiltinEnv&, const BuiltinArgs& args) -> Result<Reply> {
    Result<std::string> path = args.text("path");
    if (!path) return path.failure();
    return json_result(path_is_absolute(*path));
  };
}

}  // namespace lumoq::shell

#pragma once
// The path area's operations on POSIX paths, done on the text alone (nothing is looked up on
// disk), and the base directories by the XDG Base Directory rules.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lumoq/result.hpp"

namespace lumoq::shell {

// "a//b/./c/../d" -> "a/b/d"; "" -> "."; "/.." -> "/"; leading ".." of a relative path stay.
std::string normalize_path(std::string_view path);
// The parts joined by "/" and normalised; no parts (or only empty ones) give ".".
std::string join_paths(const std::vector<std::string>& parts);
// The parts taken from the right until one is absolute, on top of `current_dir`, normalised.
std::string resolve_paths(const std::vector<std::string>& parts, std::string_view current_dir);
// "/a/b" -> "/a"; "a" -> "."; "/" -> "/"; trailing slashes are ignored.
std::string path_dirname(std::string_view path);
// The last part's extension from its last dot on: "a.tar.gz" -> ".gz"; ".profile", ".." -> "".
std::string path_extname(std::string_view path);
// The last part, without `suffix` when it ends with it and is longer.
std::string path_basename(std::string_view path, std::string_view suffix = {});
bool path_is_absolute(std::string_view path);

// What the base directories are made from: the environment, the home directory, the
// application identifier and the XDG user directories (Music, Desktop, ...).
struct BaseDirectoryInputs {
  std::function<std::optional<std::string>(const char*)> env;
  std::string home;
  std::string identifier;
  // "audio", "desktop", "document", "download", "picture", "public", "template", "video".
  std::function<std::optional<std::string>(std::string_view)> user_dir;
};

// The directory by name: home, config, data, local_data, cache, state, runtime, executable,
// font, temp, the eight user directories above, and app_config, app_data, app_local_data,
// app_cache, app_log (the identifier's own folders). An XDG variable counts only when it holds
// an absolute path. Fails for an unknown name or a directory that this session has not.
Result<std::string> base_directory(std::string_view name, const BaseDirectoryInputs& inputs);

}  // namespace lumoq::shell

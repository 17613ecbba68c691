/*
 * Path operations done on text alone, plus base directories looked up by name. normalize_path is
 * the core: join_paths and resolve_paths end in it, and the directory lookups normalise
 * environment values through it. plain_directory takes an XDG variable when it is absolute, or
 * else a fallback under home. base_directory handles "app_" names by finding the plain directory
 * and appending the identifier. Environment, home and user directories all come in through
 * BaseDirectoryInputs, so nothing here reads process state.
 */
#include "shell/builtins/path_ops.hpp"

#include <array>

namespace lumoq::shell {

namespace {

// Empty parts are dropped, so "/a//b/" gives ["a", "b"]. Whether the path had a leading slash is
// lost here, and callers must track it.
std::vector<std::string_view> split(std::string_view path) {
  std::vector<std::string_view> parts;
  while (!path.empty()) {
    const std::size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    if (!part.empty()) parts.push_back(part);
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return parts;
}

// A lone "/" is kept so that the root stays the root; "a//" gives "a".
std::string_view without_trailing_slashes(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  return path;
}

// An unset or relative value is ignored, so the caller's fallback applies; an absolute value is
// normalised.
std::optional<std::string> absolute_env(const BaseDirectoryInputs& inputs, const char* name) {
  std::optional<std::string> value = inputs.env(name);
  if (value && path_is_absolute(*value)) return normalize_path(*value);
  return std::nullopt;
}

// For example, with XDG_CONFIG_HOME unset and home "/home/u", the name "XDG_CONFIG_HOME" and
// fallback ".config" give "/home/u/.config".
std::string xdg(const BaseDirectoryInputs& inputs, const char* name, std::string_view fallback) {
  return absolute_env(inputs, name).value_or(join_paths({inputs.home, std::string(fallback)}));
}

constexpr std::array<std::string_view, 8> USER_DIRS = {"audio",   "desktop", "document", "download",
                                                       "picture", "public",  "template", "video"};

// Names without the "app_" prefix; each of the eight user-directory names fails when the session
// lacks that directory, and any other unknown name fails too.
Result<std::string> plain_directory(std::string_view name, const BaseDirectoryInputs& in) {
  if (name == "home") return normalize_path(in.home);
  if (name == "config") return xdg(in, "XDG_CONFIG_HOME", ".config");
  if (name == "data" || name == "local_data") return xdg(in, "XDG_DATA_HOME", ".local/share");
  if (name == "cache") return xdg(in, "XDG_CACHE_HOME", ".cache");
  if (name == "state") return xdg(in, "XDG_STATE_HOME", ".local/state");
  if (name == "executable") return xdg(in, "XDG_BIN_HOME", ".local/bin");
  if (name == "font") return join_paths({xdg(in, "XDG_DATA_HOME", ".local/share"), "fonts"});
  // A missing or relative TMPDIR falls back to "/tmp".
  if (name == "temp") return absolute_env(in, "TMPDIR").value_or("/tmp");
  if (name == "runtime") {
    if (std::optional<std::string> dir = absolute_env(in, "XDG_RUNTIME_DIR")) return *dir;
    return fail("there is no runtime directory: XDG_RUNTIME_DIR is not set to an absolute path");
  }
  for (const std::string_view user : USER_DIRS) {
    if (name != user) continue;
    if (std::optional<std::string> dir = in.user_dir(name)) return normalize_path(*dir);
    return fail("there is no " + std::string(name) + " directory in this session");
  }
  return fail("there is no base directory \"" + std::string(name) + "\"");
}

}  // namespace

// A ".." removes the previous part unless that part is itself "..". At the root of an absolute
// path it is dropped; in a relative path it is kept. Tracing "a/../../b": "a" is pushed, the first
// ".." pops it, the second is kept, and then "b" is added, giving "../b". "/../x" gives "/x".
std::string normalize_path(std::string_view path) {
  const bool absolute = path_is_absolute(path);
  std::vector<std::string_view> kept;
  for (const std::string_view part : split(path)) {
    if (part == ".") continue;
    if (part == ".." && !kept.empty() && kept.back() != "..") {
      kept.pop_back();
    } else if (part != ".." || !absolute) {
      kept.push_back(part);
    }
  }
  std::string out = absolute ? "/" : "";
  for (std::size_t i = 0; i < kept.size(); ++i) {
    if (i) out += '/';
    out += kept[i];
  }
  // An absolute path always yields at least "/", so only a relative path that cancels out to
  // nothing becomes ".".
  return out.empty() ? "." : out;
}

// Empty parts are skipped so they add no slashes; doubled slashes such as those from {"/", "b"}
// ("//b") are collapsed by normalising, giving "/b".
std::string join_paths(const std::vector<std::string>& parts) {
  std::string joined;
  for (const std::string& part : parts) {
    if (part.empty()) continue;
    if (!joined.empty()) joined += '/';
    joined += part;
  }
  return normalize_path(joined);
}

// Walks right to left, putting each part in front, and stops after the first absolute part. With
// the working directory "/w", {"a", "/b", "c"} gives "/b/c" and {"a", "b"} gives "/w/a/b".
std::string resolve_paths(const std::vector<std::string>& parts, std::string_view current_dir) {
  std::vector<std::string> taken;
  bool absolute = false;
  for (auto part = parts.rbegin(); part != parts.rend() && !absolute; ++part) {
    if (part->empty()) continue;
    taken.insert(taken.begin(), *part);
    absolute = path_is_absolute(*part);
  }
  if (!absolute) taken.insert(taken.begin(), std::string(current_dir));
  return join_paths(taken);
}

// "/a/b/" becomes "/a/b" and gives "/a". Slashes before the last part are trimmed too, so "a//b"
// gives "a".
std::string path_dirname(std::string_view path) {
  path = without_trailing_slashes(path);
  const std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return ".";
  if (slash == 0) return "/";
  return std::string(without_trailing_slashes(path.substr(0, slash)));
}

// The suffix is removed only when the last part is strictly longer than it: "x.js" with ".js"
// gives "x", but ".js" stays ".js". The root gives "".
std::string path_basename(std::string_view path, std::string_view suffix) {
  path = without_trailing_slashes(path);
  if (path == "/") return "";
  const std::size_t slash = path.rfind('/');
  std::string_view base = slash == std::string_view::npos ? path : path.substr(slash + 1);
  if (!suffix.empty() && base.size() > suffix.size() && base.ends_with(suffix)) {
    base.remove_suffix(suffix.size());
  }
  return std::string(base);
}

// A dot at the start of the last part does not count, so "." and ".profile" give "", while "a."
// gives ".".
std::string path_extname(std::string_view path) {
  const std::string base = path_basename(path);
  const std::size_t dot = base.rfind('.');
  if (dot == std::string::npos || dot == 0 || base == "..") return "";
  return base.substr(dot);
}

bool path_is_absolute(std::string_view path) { return !path.empty() && path.front() == '/'; }

// "app_log" is the logs folder under the data home and the identifier. Only config, data,
// local_data and cache take the "app_" prefix. For example, "app_cache" with home "/home/u",
// XDG_CACHE_HOME unset and identifier "id" gives "/home/u/.cache/id".
Result<std::string> base_directory(std::string_view name, const BaseDirectoryInputs& inputs) {
  if (!name.starts_with("app_")) return plain_directory(name, inputs);
  const std::string_view base = name.substr(4);
  if (base == "log") {
    return join_paths({xdg(inputs, "XDG_DATA_HOME", ".local/share"), inputs.identifier, "logs"});
  }
  if (base != "config" && base != "data" && base != "local_data" && base != "cache") {
    return fail("there is no base directory \"" + std::string(name) + "\"");
  }
  Result<std::string> dir = plain_directory(base, inputs);
  if (!dir) return dir;
  return join_paths({*dir, inputs.identifier});
}

}  // namespace lumoq::shell

// The path area's text operations and the XDG base directories.

#include "shell/builtins/path_ops.hpp"

#include <gtest/gtest.h>

#include <map>

namespace lumoq::shell {
namespace {

// normalize_path drops empty and "." parts and folds ".." into its parent. It keeps leading ".."
// of a relative path, stops ".." at the root ("/.." gives "/"), and gives "." when nothing is left
// ("a/.."). dirname and basename work on the text as given, after a trailing slash is dropped, so
// "a//b/./c/../d" keeps its dots in the dirname.
TEST(PathOps, TextOperations) {
  struct Case {
    const char* path;
    const char* normalized;
    const char* dirname;
    const char* basename;
    const char* extname;
  };
  const Case cases[] = {
      {"/a/b/c.wav", "/a/b/c.wav", "/a/b", "c.wav", ".wav"},
      {"a//b/./c/../d", "a/b/d", "a//b/./c/..", "d", ""},
      {"/..", "/", "/", "..", ""},
      {"../../x", "../../x", "../..", "x", ""},
      {"a/..", ".", "a", "..", ""},
      {"", ".", ".", "", ""},
      {"/", "/", "/", "", ""},
      {"dir/", "dir", ".", "dir", ""},
      {"/x/.profile", "/x/.profile", "/x", ".profile", ""},
      {"a.tar.gz", "a.tar.gz", ".", "a.tar.gz", ".gz"},
      {"name.", "name.", ".", "name.", "."},
      {"/Grüße ü.flac", "/Grüße ü.flac", "/", "Grüße ü.flac", ".flac"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(normalize_path(c.path), c.normalized) << c.path;
    EXPECT_EQ(path_dirname(c.path), c.dirname) << c.path;
    EXPECT_EQ(path_basename(c.path), c.basename) << c.path;
    // Only the last dot counts ("a.tar.gz" gives ".gz"). A leading dot, as in ".profile", is no
    // extension, while a trailing dot, as in "name.", is the extension ".".
    EXPECT_EQ(path_extname(c.path), c.extname) << c.path;
  }
  // The suffix is cut only when it matches the end of the base name.
  EXPECT_EQ(path_basename("/a/c.wav", ".wav"), "c");
  EXPECT_EQ(path_basename("/a/.wav", ".wav"), ".wav");  // never the whole name
  EXPECT_TRUE(path_is_absolute("/a"));
  EXPECT_FALSE(path_is_absolute("a/b"));
  EXPECT_FALSE(path_is_absolute(""));
}

// join_paths joins the parts with slashes and then normalizes, so "/b" in the middle does not
// restart the path, and no parts give ".". resolve_paths starts again at each absolute part and
// otherwise builds on cwd: {"x", "/abs", "y/../z"} becomes "/abs" and then "/abs/z".
TEST(PathOps, JoinAndResolve) {
  EXPECT_EQ(join_paths({"/a", "b", "../c"}), "/a/c");
  EXPECT_EQ(join_paths({"a", "", "/b"}), "a/b");
  EXPECT_EQ(join_paths({}), ".");
  EXPECT_EQ(resolve_paths({"x", "/abs", "y/../z"}, "/cwd"), "/abs/z");
  EXPECT_EQ(resolve_paths({"x", "y"}, "/cwd"), "/cwd/x/y");
  EXPECT_EQ(resolve_paths({}, "/cwd"), "/cwd");
}

// The environment lookup captures its own copy of the map, so it stays valid after this call
// returns. The user-directory lookup answers only "audio".
BaseDirectoryInputs inputs(std::map<std::string, std::string> env) {
  return {[env](const char* name) -> std::optional<std::string> {
            const auto at = env.find(name);
            if (at == env.end()) return std::nullopt;
            return at->second;
          },
          "/home/u", "com.lumoq.fingerprint",
          [](std::string_view name) -> std::optional<std::string> {
            if (name == "audio") return std::string("/home/u/Musik");
            return std::nullopt;
          }};
}

// Unset variables fall back to paths under the home folder. An absolute value wins and loses its
// trailing slash ("/cfg/" gives "/cfg"). The app_ directories add the identifier to the matching
// base, and app_log is app_data plus "logs".
TEST(PathOps, BaseDirectoriesByTheXdgRules) {
  const BaseDirectoryInputs plain = inputs({});
  const BaseDirectoryInputs set = inputs({{"XDG_CONFIG_HOME", "/cfg/"},
                                          {"XDG_DATA_HOME", "relative/data"},
                                          {"XDG_CACHE_HOME", "/c"},
                                          {"XDG_RUNTIME_DIR", "/run/user/1"},
                                          {"TMPDIR", "/var/tmp"}});
  struct Case {
    const BaseDirectoryInputs& in;
    const char* name;
    const char* path;
  };
  const Case cases[] = {
      {plain, "home", "/home/u"},
      {plain, "config", "/home/u/.config"},
      {set, "config", "/cfg"},
      {plain, "data", "/home/u/.local/share"},
      {set, "data", "/home/u/.local/share"},  // a relative value does not count
      {plain, "cache", "/home/u/.cache"},
      {set, "cache", "/c"},
      {plain, "state", "/home/u/.local/state"},
      {plain, "executable", "/home/u/.local/bin"},
      {plain, "font", "/home/u/.local/share/fonts"},
      {plain, "temp", "/tmp"},
      {set, "temp", "/var/tmp"},
      {set, "runtime", "/run/user/1"},
      {plain, "audio", "/home/u/Musik"},
      {plain, "app_config", "/home/u/.config/com.lumoq.fingerprint"},
      {set, "app_config", "/cfg/com.lumoq.fingerprint"},
      {plain, "app_data", "/home/u/.local/share/com.lumoq.fingerprint"},
      {plain, "app_cache", "/home/u/.cache/com.lumoq.fingerprint"},
      {plain, "app_log", "/home/u/.local/share/com.lumoq.fingerprint/logs"},
  };
  for (const Case& c : cases) {
    const Result<std::string> dir = base_directory(c.name, c.in);
    ASSERT_TRUE(dir) << c.name << ": " << dir.error();
    EXPECT_EQ(*dir, c.path) << c.name;
  }
  struct Refused {
    const char* name;
    const char* text;
  };
  // The runtime directory has no fallback, so the plain inputs refuse it. "video" is a name the
  // lookup does not answer. "Config" fails because names compare case-sensitively, and "app_home"
  // is no base directory at all.
  const Refused refused[] = {
      {"runtime", "there is no runtime directory: XDG_RUNTIME_DIR is not set to an absolute path"},
      {"video", "there is no video directory in this session"},
      {"Config", "there is no base directory \"Config\""},
      {"app_home", "there is no base directory \"app_home\""},
  };
  for (const Refused& r : refused) {
    const Result<std::string> dir = base_directory(r.name, plain);
    ASSERT_FALSE(dir) << r.name;
    EXPECT_EQ(dir.error(), r.text);
  }
}

}  // namespace
}  // namespace lumoq::shell

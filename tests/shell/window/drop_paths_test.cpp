#include "shell/window/drop_paths.hpp"

#include <glib.h>
#include <gtest/gtest.h>

#include "json/json_text.hpp"

namespace lumoq::shell {
namespace {

TEST(DropPaths, FileUrisDecodeToLocalPathsInDropOrder) {
  const std::string host = std::string("file://") + g_get_host_name() + "/tmp/named%20host.wav";
  const std::vector<std::string> uris = {
      "file:///home/u/My%20Music/a%20b.wav",
      "file:///home/u/Gr%C3%BC%C3%9Fe%20%C3%BC.flac",
      "https://example.com/track.mp3",  // a link: not a file here
      "file://elsewhere/share/x.wav",   // another computer's file
      "file://localhost/tmp/c%23d%25.mp3",
      host,
      "not a uri",
  };
  EXPECT_EQ(local_paths(uris),
            (std::vector<std::string>{"/home/u/My Music/a b.wav", "/home/u/Grüße ü.flac",
                                      "/tmp/c#d%.mp3", "/tmp/named host.wav"}));
  EXPECT_TRUE(local_paths({}).empty());
}

TEST(DropPaths, ANameThatIsNotUtf8KeepsItsBytesOnItsWayToThePage) {
  // Latin-1 "café déjà vu.wav", as a file manager writes its URI.
  const std::vector<std::string> paths = local_paths({"file:///m/caf%E9%20d%E9j%E0%20vu.wav"});
  EXPECT_EQ(paths, std::vector<std::string>{"/m/caf\xe9 d\xe9j\xe0 vu.wav"});
  // The drop event's payload text, as the page gets it.
  EXPECT_EQ(write_json(nlohmann::json{{"paths", paths}}),
            R"({"paths":["/m/caf\udce9 d\udce9j\udce0 vu.wav"]})");
}

}  // namespace
}  // namespace lumoq::shell

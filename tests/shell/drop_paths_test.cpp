/*
 * Checks that local_paths keeps only file URIs naming this computer, decodes their percent
 * escapes, and returns the paths in the order given.
 */
#include "shell/drop_paths.hpp"

#include <glib.h>
#include <gtest/gtest.h>

namespace lumoq::shell {
namespace {

TEST(DropPaths, FileUrisDecodeToLocalPathsInDropOrder) {
  // Three host forms are kept: empty, "localhost" and this computer's own name from
  // g_get_host_name. Other hosts, other schemes and text that is no URI are dropped without any
  // error.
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

}  // namespace
}  // namespace lumoq::shell

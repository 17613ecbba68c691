/*
 * Checks how bridge request URIs are parsed into an invoke route, a piece route or a rejection
 * with their key, and which origin and key pairs bridge_admits lets through.
 */
#include "shell/bridge/bridge_route.hpp"

#include <gtest/gtest.h>

#include <string>

namespace lumoq::shell {
namespace {

// The command segment is percent-decoded to raw bytes, so a slash, a NUL or UTF-8 can appear in
// it. The key comes from the "k" parameter among any others, the fragment is dropped, and without
// "k" the key is empty.
TEST(BridgeRoute, CommandNamesAreDecodedByteForByte) {
  const struct {
    const char* uri;
    std::string command;
    std::string key;
  } cases[] = {
      {"ipc://localhost/invoke/inspect?k=abc", "inspect", "abc"},
      {"ipc://localhost/invoke/read_audio?k=a%2Bb", "read_audio", "a+b"},
      {"ipc://localhost/invoke/%20inspect%20?k=x", " inspect ", "x"},
      {"ipc://localhost/invoke/a%2Fb%00c?k=x", std::string("a/b\0c", 5), "x"},
      {"ipc://localhost/invoke/Gr%C3%BC%C3%9Fe?x=1&k=key#frag", "Grüße", "key"},
      {"ipc://localhost/invoke/?k=x", "", "x"},
      {"ipc://localhost/invoke/manager", "manager", ""},
  };
  for (const auto& c : cases) {
    const auto request = parse_bridge_uri(c.uri);
    ASSERT_TRUE(request) << c.uri;
    ASSERT_TRUE(std::holds_alternative<InvokeRoute>(request->route)) << c.uri;
    EXPECT_EQ(std::get<InvokeRoute>(request->route).command, c.command) << c.uri;
    EXPECT_EQ(request->key, c.key) << c.uri;
  }
}

// A piece URI needs a non-empty id and a plain decimal index. Other paths, hosts and schemes are
// rejected, as are bad percent escapes in either the path or the key.
TEST(BridgeRoute, PiecesAndWhatIsNeitherForm) {
  const auto piece = parse_bridge_uri("ipc://localhost/piece/Zx-_9/12?k=k");
  ASSERT_TRUE(piece);
  const auto& route = std::get<PieceRoute>(piece->route);
  EXPECT_EQ(route.id, "Zx-_9");
  EXPECT_EQ(route.index, 12u);
  for (const char* uri : {"ipc://localhost/piece/id/?k=k", "ipc://localhost/piece//1?k=k",
                          "ipc://localhost/piece/id/1x?k=k", "ipc://localhost/piece/id/-1?k=k",
                          "ipc://localhost/other/inspect?k=k", "ipc://elsewhere/invoke/inspect?k=k",
                          "app://localhost/invoke/inspect?k=k", "ipc://localhost/invoke/%zz?k=k",
                          "ipc://localhost/invoke/a?k=%4"}) {
    EXPECT_FALSE(parse_bridge_uri(uri)) << uri;
  }
}

TEST(BridgeRoute, OnlyThePageOriginWithTheLaunchKeyIsAdmitted) {
  const std::string key = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFG";
  EXPECT_TRUE(bridge_admits("app://localhost", key, key));
  const struct {
    const char* origin;
    std::string key;
  } refused[] = {
      {"null", key},                 // a sandboxed frame, with the right key
      {"https://example.com", key},  // a remote page
      {"app://localhost:8080", key},
      {"", key},  // no Origin header
      {"app://localhost", ""},
      {"app://localhost", key.substr(1)},
      {"app://localhost", key + "x"},
      {"app://localhost", std::string("1").append(key.substr(1))},
  };
  for (const auto& c : refused) EXPECT_FALSE(bridge_admits(c.origin, c.key, key)) << c.origin;
  // An empty launch key admits nothing, even when the given key is empty too.
  EXPECT_FALSE(bridge_admits("app://localhost", "", ""));  // no launch key: nothing runs
}

}  // namespace
}  // namespace lumoq::shell

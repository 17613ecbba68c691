#pragma once
// What a request to the shell's IPC endpoint asks for, read from its URI, and whether it may be
// answered at all.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "shell/origins.hpp"

namespace lumoq::shell {

// POST <ipc>/invoke/<command, percent-encoded>?k=<key>
struct InvokeRoute {
  std::string command;  // decoded, byte for byte as the page wrote it
};
// GET <ipc>/piece/<reply id>/<index>?k=<key>: one piece of a large binary reply.
struct PieceRoute {
  std::string id;
  std::size_t index = 0;
};
struct BridgeRequest {
  std::variant<InvokeRoute, PieceRoute> route;
  std::string key;  // the k= query value, decoded; empty when absent
};

// Null for a URI that is not one of the two forms (or not of the IPC origin).
std::optional<BridgeRequest> parse_bridge_uri(std::string_view uri);

// Percent-decoding that keeps every byte, NUL included; null for a malformed escape.
std::optional<std::string> percent_decode(std::string_view text);

// A call may run only when it comes from the embedded page's origin with this launch's key.
// The key is compared in time independent of where the texts differ.
bool bridge_admits(std::string_view origin, std::string_view key, std::string_view launch_key);

}  // namespace lumoq::shell

#pragma once
// Where the ownership registry is, how long it may stay silent, and how its answers are
// trusted: the roots its certificate must chain to and the key that proves its statements.

#include <chrono>
#include <optional>
#include <string>

namespace lumoq {

struct RegistrySettings {
  // "https://" and a host name, no port, no path, no trailing "/" in production; tests may
  // point at a loopback peer (with a port).
  std::string base_url;
  // The registry's Ed25519 public key as its 44-character standard Base64 text.
  std::string public_key;
  // Tests only: a CA bundle (PEM text, not a path) to trust instead of the system's roots.
  std::optional<std::string> ca_bundle;
  // Bound on a silent registry (whole request).
  std::chrono::milliseconds timeout{std::chrono::seconds(60)};
};

}  // namespace lumoq

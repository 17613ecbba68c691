#pragma once
// What the command bodies need from outside: where the registry and LUMOQ License Manager are,
// the key that proves the registry's statements, and the answer deadlines. Production uses
// default_command_context(); tests inject local peers and short time-outs.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace lumoq {

struct CommandContext {
  // "https://" and a host name, no port, no path, no trailing "/" in production; tests may
  // point at a loopback peer (with a port).
  std::string registry_base_url;
  // The registry's Ed25519 public key as its 44-character standard Base64 text.
  std::string registry_public_key;
  // Tests only: a CA bundle (PEM text, not a path) to trust instead of the system's roots.
  std::optional<std::string> ca_bundle;
  // Bound on a silent registry (whole request).
  std::chrono::milliseconds registry_timeout{std::chrono::seconds(60)};

  std::string manager_host = "127.0.0.1";
  std::uint16_t manager_port = 47101;
  std::chrono::milliseconds manager_connect_timeout{std::chrono::seconds(3)};
  std::chrono::milliseconds status_timeout{std::chrono::seconds(3)};
  std::chrono::milliseconds attest_timeout{std::chrono::seconds(330)};
};

// The compiled-in values (build settings LUMOQ_REGISTRY_BASE_URL, LUMOQ_REGISTRY_PUBLIC_KEY).
CommandContext default_command_context();

}  // namespace lumoq

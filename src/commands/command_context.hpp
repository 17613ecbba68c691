#pragma once
// What the command bodies need from outside: the registry's settings, where LUMOQ License
// Manager is, and the answer deadlines. The program uses default_command_context()
// (app/default_command_context.hpp); tests inject local peers and short time-outs.

#include <chrono>
#include <cstdint>
#include <string>

#include "registry/registry_settings.hpp"

namespace lumoq {

struct CommandContext {
  RegistrySettings registry;

  std::string manager_host = "127.0.0.1";
  std::uint16_t manager_port = 47101;
  std::chrono::milliseconds manager_connect_timeout{std::chrono::seconds(3)};
  std::chrono::milliseconds status_timeout{std::chrono::seconds(3)};
  std::chrono::milliseconds attest_timeout{std::chrono::seconds(330)};
};

}  // namespace lumoq

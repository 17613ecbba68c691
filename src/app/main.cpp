// lumoq-fingerprint: the desktop application.

#include <cstdio>
#include <exception>

#include "app/run.hpp"
#include "commands/command_context.hpp"

int main() {
  try {
    lumoq::run(lumoq::default_command_context());
  } catch (const std::exception& error) {
    std::fprintf(stderr, "LUMOQ Fingerprint stopped at start-up: %s\n", error.what());
  }
  return 101;  // run() returns only when start-up failed
}

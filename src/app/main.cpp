// lumoq-fingerprint: the desktop application.

#include <cstdio>
#include <exception>

#include "app/default_command_context.hpp"
#include "app/run.hpp"

int main() {
  try {
    lumoq::run(lumoq::default_command_context());
  } catch (const std::exception& error) {
    std::fprintf(stderr, "LUMOQ Fingerprint stopped at start-up: %s\n", error.what());
  }
  return 101;  // run() returns only when start-up failed
}

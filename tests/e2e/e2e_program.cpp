// lumoq-fingerprint-e2e: the program as the user gets it (the same start-up, shell, page and
// commands), except for its registry settings, which point at the registry double of the
// end-to-end tests on the loopback: its address, its certificate and its signing key. LUMOQ
// License Manager is looked for where the program always looks, 127.0.0.1:47101. For the drop
// benchmark it also reads the page's timing marks on request (page_measures.hpp).

#include <cstdio>
#include <exception>
#include <string>

#include "app/run.hpp"
#include "commands/command_context.hpp"
#include "e2e_ports.hpp"
#include "e2e_program_identity.inc"
#include "page_measures.hpp"

namespace {

lumoq::CommandContext registry_double_context() {
  lumoq::CommandContext context;
  context.registry.base_url = "https://127.0.0.1:" + std::to_string(lumoq::e2e::REGISTRY_PORT);
  context.registry.public_key = E2E_REGISTRY_PUBLIC_KEY;
  context.registry.ca_bundle = std::string(E2E_REGISTRY_CA);
  return context;
}

}  // namespace

int main() {
  try {
    lumoq::e2e::answer_measure_requests();
    lumoq::run(registry_double_context());
  } catch (const std::exception& error) {
    std::fprintf(stderr, "LUMOQ Fingerprint stopped at start-up: %s\n", error.what());
  }
  return 101;  // run() returns only when start-up failed
}

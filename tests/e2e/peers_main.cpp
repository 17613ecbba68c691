// lumoq-e2e-peers: the program's two peers for the end-to-end tests, as real servers on the
// loopback: the registry double on REGISTRY_PORT with the identity built into the test build
// of the program, and LUMOQ License Manager's double on its own port 47101.
//
// It prints one JSON line per event: {"ready": {...}} once both ports are served as asked,
// {"registry": ...} for each request the registry double gets, {"manager": ...} for each
// connection to the License Manager double that ends, and {"manager_state": name} after each
// change. It reads commands from stdin, one per line:
//   manager absent | manager signed-out | manager signed-in | manager signed-in-long-address
// and ends at the end of its input. It starts with the License Manager absent.

#include <cstdio>
#include <exception>
#include <iostream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "e2e_peers_identity.inc"
#include "e2e_ports.hpp"
#include "json_lines.hpp"
#include "manager_phase.hpp"
#include "registry_answers.hpp"

namespace {

using lumoq::e2e::JsonLines;
using lumoq::e2e::ManagerPhase;
using lumoq::e2e::ManagerState;

void serve(JsonLines& lines) {
  const lumoq::testing::TestSigningKey key(std::vector<std::uint8_t>(
      std::begin(E2E_REGISTRY_SIGNING_SEED), std::end(E2E_REGISTRY_SIGNING_SEED)));
  const lumoq::testing::RegistryPeer registry(
      lumoq::e2e::registry_answers(key, lines),
      lumoq::testing::PemPair{E2E_REGISTRY_CA, E2E_REGISTRY_TLS_KEY}, lumoq::e2e::REGISTRY_PORT);
  auto manager = std::make_unique<ManagerPhase>(ManagerState::absent, lines);
  lines.write({{"ready", {{"registry", registry.port()}, {"manager", lumoq::e2e::MANAGER_PORT}}}});

  std::string line;
  while (std::getline(std::cin, line)) {
    ManagerState state{};
    const std::string prefix = "manager ";
    if (!line.starts_with(prefix) || !manager_state_named(line.substr(prefix.size()), state)) {
      lines.write({{"unknown_command", line}});
      continue;
    }
    manager.reset();  // frees the port before the next double takes it
    manager = std::make_unique<ManagerPhase>(state, lines);
    lines.write({{"manager_state", line.substr(prefix.size())}});
  }
}

}  // namespace

int main() {
  JsonLines lines;
  try {
    serve(lines);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "lumoq-e2e-peers: %s\n", error.what());
    return 1;
  }
  return 0;
}

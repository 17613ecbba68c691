// lumoq-e2e-identity: made and run at build time. Draws the identity of the registry double
// for the end-to-end tests, a TLS certificate with its key and an Ed25519 signing key, and
// writes it out as two C++ fragments: what the test build of the program trusts (the
// certificate and the public key) and what the double needs (all of it). No key is kept in
// the source tree.
//
//   lumoq-e2e-identity <program fragment> <peers fragment>

#include <chrono>
#include <cstdio>
#include <exception>
#include <fstream>
#include <string>
#include <vector>

#include "peers/registry_certificate.hpp"
#include "peers/registry_signer.hpp"

namespace {

// The build directory may sit for years before its tests run again.
constexpr std::chrono::hours VALID_FOR(24 * 365 * 30);

std::string raw_string(const std::string& name, const std::string& text) {
  return "inline constexpr const char* " + name + " = R\"pem(" + text + ")pem\";\n";
}

std::string seed_array(const std::vector<std::uint8_t>& seed) {
  std::string text = "inline constexpr unsigned char E2E_REGISTRY_SIGNING_SEED[] = {";
  for (const std::uint8_t byte : seed) text += std::to_string(byte) + ",";
  return text + "};\n";
}

bool write(const char* path, const std::string& text) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << "// Generated at build time by lumoq-e2e-identity; do not edit.\n#pragma once\n" << text;
  return static_cast<bool>(file.flush());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: lumoq-e2e-identity <program fragment> <peers fragment>\n");
    return 2;
  }
  try {
    const lumoq::testing::PemPair tls =
        lumoq::testing::make_loopback_certificate(lumoq::testing::LOOPBACK_NAMES, VALID_FOR);
    const lumoq::testing::TestSigningKey signer;
    const std::string certificate = raw_string("E2E_REGISTRY_CA", tls.certificate);
    const std::string public_key = "inline constexpr const char* E2E_REGISTRY_PUBLIC_KEY = \"" +
                                   signer.public_key_text() + "\";\n";
    const std::string peers = certificate + public_key +
                              raw_string("E2E_REGISTRY_TLS_KEY", tls.private_key) +
                              seed_array(signer.seed());
    if (!write(argv[1], certificate + public_key) || !write(argv[2], peers)) {
      std::fprintf(stderr, "lumoq-e2e-identity: cannot write the fragments\n");
      return 1;
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "lumoq-e2e-identity: %s\n", error.what());
    return 1;
  }
  return 0;
}

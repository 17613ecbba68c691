#pragma once
// The registry's signing side for tests: a fresh Ed25519 key pair, statements signed with it,
// and attestations in the registry's form.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace lumoq::testing {

// Standard padded Base64.
std::string base64(const std::vector<std::uint8_t>& bytes);

class TestSigningKey {
 public:
  TestSigningKey();
  // The key of this 32-byte private seed (RFC 8032); throws for another length.
  explicit TestSigningKey(const std::vector<std::uint8_t>& seed);
  ~TestSigningKey();
  TestSigningKey(const TestSigningKey&) = delete;
  TestSigningKey& operator=(const TestSigningKey&) = delete;

  // The 44-character Base64 text of the public key.
  std::string public_key_text() const;
  // The 32-byte private seed, from which the same key can be made again.
  std::vector<std::uint8_t> seed() const;
  // The 64-byte signature (R, then S) over the message.
  std::vector<std::uint8_t> sign(std::string_view message) const;

 private:
  void* key_;  // EVP_PKEY
};

// {"id":..,"public_key":..,"signature":..,"statement":..} signed with key.
nlohmann::json signed_attestation(const TestSigningKey& key, const std::string& id,
                                  const std::string& statement);

}  // namespace lumoq::testing

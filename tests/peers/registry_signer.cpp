/*
 * Wraps an OpenSSL Ed25519 key to sign statements and to export its public key as Base64.
 * signed_attestation combines both into the registry's JSON form. The key is either made fresh or
 * rebuilt from a 32-byte seed, and it is freed with the object.
 */
#include "peers/registry_signer.hpp"

#include <openssl/evp.h>

#include <stdexcept>

namespace lumoq::testing {

std::string base64(const std::vector<std::uint8_t>& bytes) {
  // The buffer holds four characters for each started group of three bytes, plus the NUL that
  // EVP_EncodeBlock writes. For example, 32 bytes give 45, trimmed to the 44 returned.
  std::string text(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  const int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), bytes.data(),
                                     static_cast<int>(bytes.size()));
  text.resize(static_cast<std::size_t>(length));
  return text;
}

TestSigningKey::TestSigningKey() : key_(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519")) {
  if (key_ == nullptr) throw std::runtime_error("Ed25519 key generation failed");
}

// Any seed length other than 32 leaves the key null, which the body turns into an exception.
TestSigningKey::TestSigningKey(const std::vector<std::uint8_t>& seed)
    : key_(seed.size() == 32
               ? EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, seed.data(), seed.size())
               : nullptr) {
  if (key_ == nullptr) throw std::runtime_error("not a 32-byte Ed25519 seed");
}

TestSigningKey::~TestSigningKey() { EVP_PKEY_free(static_cast<EVP_PKEY*>(key_)); }

std::string TestSigningKey::public_key_text() const {
  std::vector<std::uint8_t> raw(32);
  std::size_t length = raw.size();
  EVP_PKEY_get_raw_public_key(static_cast<EVP_PKEY*>(key_), raw.data(), &length);
  return base64(raw);
}

std::vector<std::uint8_t> TestSigningKey::seed() const {
  std::vector<std::uint8_t> raw(32);
  std::size_t length = raw.size();
  EVP_PKEY_get_raw_private_key(static_cast<EVP_PKEY*>(key_), raw.data(), &length);
  return raw;
}

std::vector<std::uint8_t> TestSigningKey::sign(std::string_view message) const {
  std::vector<std::uint8_t> signature(64);
  std::size_t length = signature.size();
  EVP_MD_CTX* context = EVP_MD_CTX_new();
  // Ed25519 signs in one shot with no separate digest, hence the null digest argument. The context
  // is freed before any throw.
  const bool ok =
      context != nullptr &&
      EVP_DigestSignInit(context, nullptr, nullptr, nullptr, static_cast<EVP_PKEY*>(key_)) == 1 &&
      EVP_DigestSign(context, signature.data(), &length,
                     reinterpret_cast<const unsigned char*>(message.data()), message.size()) == 1;
  EVP_MD_CTX_free(context);
  if (!ok) throw std::runtime_error("Ed25519 signing failed");
  return signature;
}

nlohmann::json signed_attestation(const TestSigningKey& key, const std::string& id,
                                  const std::string& statement) {
  // The signature covers the statement text byte for byte, so a changed character anywhere breaks
  // it.
  return {{"id", id},
          {"public_key", key.public_key_text()},
          {"signature", base64(key.sign(statement))},
          {"statement", statement}};
}

}  // namespace lumoq::testing

/*
 * Turns the registry's Base64 key text into an OpenSSL Ed25519 public key once, at construction,
 * and then checks signatures against it. Text that is not strict Base64 of exactly 32 bytes, or
 * that OpenSSL rejects, leaves key_ empty, and verifies() then answers false for every signature.
 */
#include "registry/verifying_key.hpp"

#include <openssl/evp.h>

#include "registry/base64_strict.hpp"

namespace lumoq {

struct VerifyingKey::Key {
  explicit Key(EVP_PKEY* key) : pkey(key) {}
  ~Key() { EVP_PKEY_free(pkey); }
  Key(const Key&) = delete;
  Key& operator=(const Key&) = delete;
  EVP_PKEY* pkey;
};

VerifyingKey::VerifyingKey(std::string text) : text_(std::move(text)) {
  const std::optional<Bytes> raw = decode_base64_strict(text_);
  if (!raw || raw->size() != 32) return;
  EVP_PKEY* key = EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, raw->data(), raw->size());
  if (key != nullptr) key_ = std::make_unique<Key>(key);
}

VerifyingKey::~VerifyingKey() = default;

bool VerifyingKey::verifies(const Bytes& signature, std::string_view message) const {
  // An Ed25519 signature is 64 bytes, so any other length is refused before OpenSSL is asked.
  if (!key_ || signature.size() != 64) return false;
  EVP_MD_CTX* context = EVP_MD_CTX_new();
  if (context == nullptr) return false;
  // OpenSSL decodes the key point here and fails the verification when it is not on the curve.
  const bool holds =
      EVP_DigestVerifyInit(context, nullptr, nullptr, nullptr, key_->pkey) == 1 &&
      EVP_DigestVerify(context, signature.data(), signature.size(),
                       reinterpret_cast<const unsigned char*>(message.data()), message.size()) == 1;
  EVP_MD_CTX_free(context);
  return holds;
}

}  // namespace lumoq

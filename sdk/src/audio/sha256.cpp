/*
 * Wraps an OpenSSL SHA-256 context whose digest finish_hex returns as lowercase hex. It also
 * provides prepare_digests, which runs OpenSSL's set-up, creates a SHA-256 context and fetches MD5
 * once, throwing bad_alloc if any step fails.
 */
#include "lumoq/sha256.hpp"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <new>

namespace lumoq {

void Sha256::ContextFree::operator()(void* context) const {
  EVP_MD_CTX_free(static_cast<EVP_MD_CTX*>(context));
}

Sha256::Sha256() : context_(EVP_MD_CTX_new()) {
  // Both fail only when OpenSSL cannot allocate its state.
  if (!context_ ||
      EVP_DigestInit_ex(static_cast<EVP_MD_CTX*>(context_.get()), EVP_sha256(), nullptr) != 1) {
    throw std::bad_alloc();
  }
}

void Sha256::update(std::span<const unsigned char> bytes) {
  // Empty input adds nothing to the digest, so skipping the call leaves the result unchanged.
  if (bytes.empty()) return;
  EVP_DigestUpdate(static_cast<EVP_MD_CTX*>(context_.get()), bytes.data(), bytes.size());
}

std::string Sha256::finish_hex() {
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  EVP_DigestFinal_ex(static_cast<EVP_MD_CTX*>(context_.get()), digest.data(), &length);
  // length is 32 for SHA-256, so the text has 64 characters.
  return hex_lower(std::span<const unsigned char>(digest.data(), length));
}

void prepare_digests() {
  if (OPENSSL_init_crypto(0, nullptr) != 1) throw std::bad_alloc();
  const Sha256 sha256;
  EVP_MD* const md5 = EVP_MD_fetch(nullptr, "MD5", nullptr);
  if (md5 == nullptr) throw std::bad_alloc();
  EVP_MD_free(md5);
}

std::string hex_lower(std::span<const unsigned char> bytes) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string text;
  text.reserve(bytes.size() * 2);
  for (const unsigned char byte : bytes) {
    // The high nibble comes first, so byte 0x3A gives "3a".
    text.push_back(digits[byte >> 4]);
    text.push_back(digits[byte & 0x0F]);
  }
  return text;
}

}  // namespace lumoq

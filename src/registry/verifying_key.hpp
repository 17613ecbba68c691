#pragma once
// The registry's Ed25519 public key, in the two forms the check uses: its Base64 text (which
// an attestation's "public_key" must equal) and the key itself for verifying signatures.

#include <memory>
#include <string>
#include <string_view>

#include "call/call.hpp"

namespace lumoq {

class VerifyingKey {
 public:
  // A text that does not decode to 32 bytes gives a key that verifies nothing.
  explicit VerifyingKey(std::string text);
  ~VerifyingKey();
  VerifyingKey(const VerifyingKey&) = delete;
  VerifyingKey& operator=(const VerifyingKey&) = delete;

  const std::string& text() const { return text_; }
  // RFC 8032 Ed25519 (no context, no pre-hash, cofactorless, S below the group order).
  bool verifies(const Bytes& signature, std::string_view message) const;

 private:
  struct Key;
  std::string text_;
  std::unique_ptr<Key> key_;
};

}  // namespace lumoq

#pragma once
// SHA-256 (OpenSSL EVP) over bytes fed in pieces, and the lower-case hexadecimal form of digests.

#include <array>
#include <cstddef>
#include <memory>
#include <span>
#include <string>

#include "lumoq/result.hpp"

namespace lumoq {

class Sha256 {
 public:
  Sha256();
  void update(std::span<const unsigned char> bytes);
  // The hexadecimal digest; the state is spent afterwards.
  std::string finish_hex();

 private:
  struct ContextFree {
    void operator()(void* context) const;
  };
  std::unique_ptr<void, ContextFree> context_;
};

// Two lower-case digits per byte, high nibble first.
std::string hex_lower(std::span<const unsigned char> bytes);

// The hash of a file's bytes, streamed through one 1 MiB buffer. Errors:
// "cannot open {path}: {io error}" and "cannot read {path}: {io error}".
Result<std::string> file_sha256(const std::string& path);

}  // namespace lumoq

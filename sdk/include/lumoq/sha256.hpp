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

// OpenSSL sets itself up on first use. Threads that race through that set-up while memory runs
// out can crash inside it, so a caller about to hash on several threads runs it once first, on
// its own thread: OpenSSL itself and the SHA-256 and MD5 digests. Throws std::bad_alloc when
// OpenSSL cannot set itself up.
void prepare_digests();

// Two lower-case digits per byte, high nibble first.
std::string hex_lower(std::span<const unsigned char> bytes);

// The hash of a file's bytes, streamed through one 1 MiB buffer. Errors:
// "cannot open {path}: {io error}" and "cannot read {path}: {io error}".
Result<std::string> file_sha256(const std::string& path);

}  // namespace lumoq

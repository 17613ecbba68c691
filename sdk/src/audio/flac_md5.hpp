#pragma once
// The MD5 signature that a FLAC encoder stores in STREAMINFO: MD5 of every decoded sample in
// order (channels interleaved), each as a little-endian two's-complement integer of
// ceil(bits / 8) bytes.

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace lumoq {

using Md5Digest = std::array<unsigned char, 16>;

class FlacMd5 {
 public:
  // Throws std::bad_alloc when OpenSSL cannot allocate its state.
  explicit FlacMd5(unsigned bits_per_sample);
  void add(std::span<const std::int32_t> interleaved);
  Md5Digest finish();

 private:
  struct ContextFree {
    void operator()(void* context) const;
  };
  std::unique_ptr<void, ContextFree> context_;
  std::size_t bytes_per_sample_;
  std::vector<unsigned char> packed_;
};

}  // namespace lumoq

/*
 * Computes an MD5 over integer samples. The constructor starts an OpenSSL MD5 context for a given
 * sample width. Each `add` packs a batch of samples into little-endian bytes in a reused buffer
 * and feeds them to the digest. `finish` closes the digest, so `add` may be called any number of
 * times before a single `finish`.
 */
#include "audio/flac_md5.hpp"

#include <openssl/evp.h>

#include <new>

namespace lumoq {

void FlacMd5::ContextFree::operator()(void* context) const {
  EVP_MD_CTX_free(static_cast<EVP_MD_CTX*>(context));
}

// Bytes per sample round the bit width up: 24 bits gives 3, 20 gives 3 and 12 gives 2.
FlacMd5::FlacMd5(unsigned bits_per_sample)
    : context_(EVP_MD_CTX_new()), bytes_per_sample_((bits_per_sample + 7) / 8) {
  if (!context_ ||
      EVP_DigestInit_ex(static_cast<EVP_MD_CTX*>(context_.get()), EVP_md5(), nullptr) != 1) {
    throw std::bad_alloc();
  }
}

namespace {

// Each sample's low `Bytes` bytes, least significant first.
template <std::size_t Bytes>
void pack(std::span<const std::int32_t> samples, unsigned char* out) {
  for (const std::int32_t sample : samples) {
    // Casting to unsigned makes the shifts yield two's-complement bytes, so -1 packed in 2 bytes
    // becomes FF FF.
    const auto bits = static_cast<std::uint32_t>(sample);
    for (std::size_t b = 0; b < Bytes; ++b) out[b] = static_cast<unsigned char>(bits >> (8 * b));
    out += Bytes;
  }
}

}  // namespace

void FlacMd5::add(std::span<const std::int32_t> interleaved) {
  packed_.resize(interleaved.size() * bytes_per_sample_);
  switch (bytes_per_sample_) {
    case 1:
      pack<1>(interleaved, packed_.data());
      break;
    case 2:
      pack<2>(interleaved, packed_.data());
      break;
    case 3:
      pack<3>(interleaved, packed_.data());
      break;
    default:
      pack<4>(interleaved, packed_.data());
      break;
  }
  EVP_DigestUpdate(static_cast<EVP_MD_CTX*>(context_.get()), packed_.data(), packed_.size());
}

Md5Digest FlacMd5::finish() {
  Md5Digest digest{};
  unsigned int length = 0;
  EVP_DigestFinal_ex(static_cast<EVP_MD_CTX*>(context_.get()), digest.data(), &length);
  return digest;
}

}  // namespace lumoq

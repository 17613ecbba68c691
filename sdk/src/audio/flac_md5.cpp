#include "audio/flac_md5.hpp"

#include <openssl/evp.h>

#include <new>

namespace lumoq {

void FlacMd5::ContextFree::operator()(void* context) const {
  EVP_MD_CTX_free(static_cast<EVP_MD_CTX*>(context));
}

FlacMd5::FlacMd5(unsigned bits_per_sample)
    : context_(EVP_MD_CTX_new()), bytes_per_sample_((bits_per_sample + 7) / 8) {
  if (!context_ ||
      EVP_DigestInit_ex(static_cast<EVP_MD_CTX*>(context_.get()), EVP_md5(), nullptr) != 1) {
    throw std::bad_alloc();
  }
}

void FlacMd5::add(std::span<const std::int32_t> interleaved) {
  packed_.resize(interleaved.size() * bytes_per_sample_);
  unsigned char* out = packed_.data();
  for (const std::int32_t sample : interleaved) {
    const auto bits = static_cast<std::uint32_t>(sample);
    for (std::size_t b = 0; b < bytes_per_sample_; ++b)
      *out++ = static_cast<unsigned char>(bits >> (8 * b));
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

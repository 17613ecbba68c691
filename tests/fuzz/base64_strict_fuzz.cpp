// Strict Base64 on any text. A text it accepts is exactly the standard padded encoding of the
// bytes it gives, so decoding is one-to-one; anything else it refuses.

#include <openssl/evp.h>

#include <string>
#include <string_view>

#include "fuzz_target.hpp"
#include "registry/base64_strict.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using lumoq::fuzz::require;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto bytes = lumoq::decode_base64_strict(text);
  if (!bytes) return 0;
  require(bytes->size() == size / 4 * 3 - (text.ends_with("==") ? 2 : text.ends_with("=") ? 1 : 0));
  std::string encoded(4 * ((bytes->size() + 2) / 3) + 1, '\0');
  const int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(encoded.data()),
                                     bytes->data(), static_cast<int>(bytes->size()));
  encoded.resize(static_cast<std::size_t>(length));
  require(encoded == text);
  return 0;
}

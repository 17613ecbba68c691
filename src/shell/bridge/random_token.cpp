/*
 * Fills a buffer from getrandom, then encodes it as unpadded URL-safe Base64.
 */
#include "shell/bridge/random_token.hpp"

#include <sys/random.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace lumoq::shell {

namespace {

std::string base64url(const std::vector<unsigned char>& bytes) {
  static constexpr char alphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::string out;
  unsigned bits = 0;
  int count = 0;
  for (const unsigned char byte : bytes) {
    bits = (bits << 8) | byte;
    count += 8;
    while (count >= 6) {
      count -= 6;
      // One character per six bits gathered; only the low bits of bits matter, since each index is
      // masked to 63.
      out += alphabet[(bits >> count) & 63];
    }
  }
  // Leftover bits are zero-filled into one last character: 16 bytes give 21 full characters plus 2
  // bits, 22 in all.
  if (count > 0) out += alphabet[(bits << (6 - count)) & 63];
  return out;
}

}  // namespace

Result<std::string> random_token(std::size_t bytes) {
  std::vector<unsigned char> buffer(bytes);
  std::size_t filled = 0;
  while (filled < bytes) {
    const ssize_t got = getrandom(buffer.data() + filled, bytes - filled, 0);
    if (got < 0) {
      // An interrupted call is retried; a short read just goes round again.
      if (errno == EINTR) continue;
      return fail(std::string("the system's random source failed: ") + std::strerror(errno));
    }
    filled += static_cast<std::size_t>(got);
  }
  return base64url(buffer);
}

}  // namespace lumoq::shell

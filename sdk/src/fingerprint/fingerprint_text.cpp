// fingerprint_text: standard padded Base64 of the words, each least significant byte first.

#include <array>

#include "lumoq/fingerprint.hpp"

namespace lumoq {
namespace {

// Sixty-five entries because the string literal brings its terminating NUL; only indices 0 to 63
// are ever read.
constexpr std::array<char, 65> BASE64 = {
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"};

}  // namespace

std::string fingerprint_text(std::span<const std::uint32_t> words) {
  std::vector<std::uint8_t> bytes;
  // Each word gives four bytes, least significant first: 0x11223344 becomes 44 33 22 11.
  bytes.reserve(words.size() * 4);
  for (const std::uint32_t word : words) {
    for (unsigned shift = 0; shift < 32; shift += 8) {
      bytes.push_back(static_cast<std::uint8_t>(word >> shift));
    }
  }
  std::string text;
  // Four characters per three bytes, rounded up: two words give 8 bytes and (8 + 2) / 3 * 4 = 12
  // characters.
  text.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const std::uint32_t v =
        (std::uint32_t{bytes[i]} << 16) | (std::uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
    text += BASE64[v >> 18];
    text += BASE64[(v >> 12) & 63];
    text += BASE64[(v >> 6) & 63];
    text += BASE64[v & 63];
  }
  // rest is 0, 1 or 2. One byte left gives two characters and "==", two give three characters and
  // "=", and none adds nothing.
  const std::size_t rest = bytes.size() - i;
  if (rest > 0) {
    const std::uint32_t v =
        (std::uint32_t{bytes[i]} << 16) | (rest == 2 ? std::uint32_t{bytes[i + 1]} << 8 : 0);
    text += BASE64[v >> 18];
    text += BASE64[(v >> 12) & 63];
    text += rest == 2 ? BASE64[(v >> 6) & 63] : '=';
    text += '=';
  }
  return text;
}

}  // namespace lumoq

/*
 * Decodes strict Base64 with a compile-time 256-entry table that maps each alphabet character to
 * its 6-bit value and every other byte to -1. "=" is accepted only as one or two trailing
 * characters.
 */
#include "registry/base64_strict.hpp"

#include <array>

namespace lumoq {

namespace {

constexpr int NOT_BASE64 = -1;

constexpr std::array<int, 256> make_alphabet() {
  std::array<int, 256> values{};
  values.fill(NOT_BASE64);
  constexpr std::string_view alphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (std::size_t i = 0; i < alphabet.size(); ++i) {
    values[static_cast<unsigned char>(alphabet[i])] = static_cast<int>(i);
  }
  return values;
}

constexpr std::array<int, 256> ALPHABET = make_alphabet();

}  // namespace

std::optional<Bytes> decode_base64_strict(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  std::size_t padding = 0;
  if (!text.empty() && text.back() == '=') padding = 1;
  if (text.size() >= 2 && text[text.size() - 2] == '=') padding = 2;
  // Example: "QQ=Q" has "=" second to last but not last, and is rejected.
  if (padding == 2 && text.back() != '=') return std::nullopt;
  const std::size_t data_chars = text.size() - padding;

  Bytes out;
  out.reserve(text.size() / 4 * 3);
  std::uint32_t bits = 0;
  int bit_count = 0;
  for (std::size_t i = 0; i < data_chars; ++i) {
    const int value = ALPHABET[static_cast<unsigned char>(text[i])];
    if (value == NOT_BASE64) return std::nullopt;
    // Only the low 12 bits of the accumulator are ever read, so older bits shifting out of the
    // 32-bit value do no harm. Example: "QQ==" feeds 12 bits, emits one byte and leaves 4 bits
    // that must be zero.
    bits = (bits << 6) | static_cast<std::uint32_t>(value);
    bit_count += 6;
    if (bit_count >= 8) {
      bit_count -= 8;
      out.push_back(static_cast<std::uint8_t>((bits >> bit_count) & 0xFF));
    }
  }
  // Bits of the last data character beyond the encoded bytes: 4 with two "=", 2 with one.
  if ((bits & ((1u << bit_count) - 1)) != 0) return std::nullopt;
  return out;
}

}  // namespace lumoq

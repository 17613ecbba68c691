// The 64-bit ISCC Audio-Code of a fingerprint: two simhash parts (all words, first quarter)
// behind the Content/Audio header, as unpadded Base32.

#include <array>

#include "lumoq/fingerprint.hpp"
#include "lumoq/iscc.hpp"

namespace lumoq {
namespace {

// Thirty-three entries for the literal's NUL; only indices 0 to 31 are read.
constexpr std::array<char, 33> BASE32 = {"ABCDEFGHIJKLMNOPQRSTUVWXYZ234567"};
// MainType Content, SubType Audio; version 0, length code 1 (a 64-bit digest).
constexpr std::array<std::uint8_t, 2> AUDIO_HEADER = {0x22, 0x01};
constexpr std::size_t DIGEST_BYTES = 8;
constexpr std::size_t QUARTERS = 4;

// Five bits per character, most significant first; leftover bits are padded with zeros into one
// last character, with no '='. Ten bytes give 80 bits, exactly 16 characters.
std::string base32(std::span<const std::uint8_t> bytes) {
  std::string text;
  std::uint32_t buffer = 0;
  unsigned bits = 0;
  for (const std::uint8_t byte : bytes) {
    buffer = (buffer << 8) | byte;
    bits += 8;
    while (bits >= 5) {
      bits -= 5;
      text += BASE32[(buffer >> bits) & 31];
    }
  }
  if (bits > 0) text += BASE32[(buffer << (5 - bits)) & 31];
  return text;
}

}  // namespace

// Most significant byte first, the reverse of the order fingerprint_text uses.
Group word_group(std::uint32_t word) {
  return {static_cast<std::uint8_t>(word >> 24), static_cast<std::uint8_t>(word >> 16),
          static_cast<std::uint8_t>(word >> 8), static_cast<std::uint8_t>(word)};
}

Group simhash_words(std::span<const Group> groups) {
  std::array<std::size_t, 32> counts{};
  for (const Group& group : groups) {
    for (std::size_t bit = 0; bit < 32; ++bit) {
      // Bit 0 is the word's least significant bit, held in group[3]; counts[bit] is how many words
      // have it set.
      counts[bit] += (group[3 - bit / 8] >> (bit % 8)) & 1u;
    }
  }
  const double half = static_cast<double>(groups.size()) * 0.5;
  Group part{};
  for (std::size_t bit = 0; bit < 32; ++bit) {
    // A tie sets the bit: with 4 words, 2 having it is enough.
    if (static_cast<double>(counts[bit]) >= half) {
      part[3 - bit / 8] = static_cast<std::uint8_t>(part[3 - bit / 8] | (1u << (bit % 8)));
    }
  }
  return part;
}

// n must not be zero. The first groups.size() % n runs take one extra: 10 groups in 4 give runs of
// 3, 3, 2 and 2.
std::vector<std::span<const Group>> divide_words(std::size_t n, std::span<const Group> groups) {
  std::vector<std::span<const Group>> runs;
  runs.reserve(n);
  const std::size_t q = groups.size() / n;
  const std::size_t r = groups.size() % n;
  std::size_t start = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t length = i < r ? q + 1 : q;
    runs.push_back(groups.subspan(start, length));
    start += length;
  }
  return runs;
}

std::vector<std::uint8_t> words_to_bytes(std::span<const Group> parts) {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(parts.size() * 4);
  for (const Group& part : parts) bytes.insert(bytes.end(), part.begin(), part.end());
  return bytes;
}

std::string iscc_audio_code(std::span<const std::uint32_t> words) {
  std::vector<std::uint8_t> code(AUDIO_HEADER.begin(), AUDIO_HEADER.end());
  // No words give the header followed by eight zero bytes.
  if (words.empty()) {
    code.resize(AUDIO_HEADER.size() + DIGEST_BYTES, 0);
  } else {
    std::vector<Group> groups;
    groups.reserve(words.size());
    for (const std::uint32_t word : words) groups.push_back(word_group(word));
    const std::array<Group, 2> parts = {simhash_words(groups),
                                        simhash_words(divide_words(QUARTERS, groups)[0])};
    const std::vector<std::uint8_t> digest = words_to_bytes(parts);
    code.insert(code.end(), digest.begin(), digest.end());
  }
  // Header and digest are 10 bytes, which give 16 Base32 characters after "ISCC:".
  return "ISCC:" + base32(code);
}

}  // namespace lumoq

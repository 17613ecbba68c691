#pragma once
// The building blocks of the 64-bit ISCC Audio-Code (iscc_audio_code in lumoq/fingerprint.hpp).

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace lumoq {

// The 4 bytes of a fingerprint word, most significant first.
using Group = std::array<std::uint8_t, 4>;

Group word_group(std::uint32_t word);

// Bit i is set when at least half of the groups have bit i set. `groups` must not be empty.
Group simhash_words(std::span<const Group> groups);

// `n` consecutive runs covering `groups` whole; the first len % n runs hold one group more.
// `n` must be at least 1.
std::vector<std::span<const Group>> divide_words(std::size_t n, std::span<const Group> groups);

// The bytes of the parts in turn, each part's 4 bytes in the order it holds them.
std::vector<std::uint8_t> words_to_bytes(std::span<const Group> parts);

}  // namespace lumoq

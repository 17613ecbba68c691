#pragma once
// The module's three result slots. Each is replaced only at the very end of a successful call,
// under a busy flag; a reader finding the flag set (an earlier call trapped mid-replacement)
// traps rather than hand out a half-made slot.

#include <cstdint>

#include "alignment.hpp"

namespace lumoq::wasm {

// The words of the last lf_fingerprint call: address 4 and no words at first.
std::uint32_t words_address();
// Takes the heap block `address` of `capacity` bytes (none: address 4, capacity 0) as the new
// words and releases the previous block.
void replace_words(std::uint32_t address, std::uint32_t capacity);

// The text of the last lf_iscc call: address 1 and no bytes at first.
std::uint32_t text_address();
// Takes the heap block `address` of `capacity` bytes holding `length` text bytes as the new
// text and releases the previous one.
void replace_text(std::uint32_t address, std::uint32_t capacity, std::uint32_t length);

// The fixed address of the last alignment found (three zeros at first).
std::uint32_t alignment_address();
void store_alignment(const AlignmentResult& result);

}  // namespace lumoq::wasm

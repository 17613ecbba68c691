#pragma once
// The module's own allocator: blocks beyond the initial memory, obtained by growing the linear
// memory by whole pages and reused once freed. It serves lf_alloc/lf_free and operator new.

#include <cstdint>

namespace lumoq::wasm {

// Sizes of 2^31 bytes or more are refused (trap).
inline constexpr std::uint32_t MAX_BLOCK_SIZE = 0x7FFF'FFFF;

// The address (a multiple of 8) of a fresh block of `size` bytes, 1 <= size <= MAX_BLOCK_SIZE.
// Traps on a larger size or when the memory cannot grow enough.
std::uint32_t heap_allocate(std::uint32_t size);

// Releases the block at `address`; traps unless `size` is the size it was allocated with.
void heap_release(std::uint32_t address, std::uint32_t size);

// Releases the block at `address` whatever its size (operator delete).
void heap_release_any(std::uint32_t address);

}  // namespace lumoq::wasm

#pragma once
// The module reports every failure by trapping: it has no imports through which to say more.

#include <cstdint>

namespace lumoq::wasm {

[[noreturn]] inline void trap() { __builtin_trap(); }

inline constexpr std::uint64_t WASM_PAGE_BYTES = 65536;

// The current size of the linear memory in bytes.
inline std::uint64_t memory_bytes() {
  return static_cast<std::uint64_t>(__builtin_wasm_memory_size(0)) * WASM_PAGE_BYTES;
}

// Traps unless `count` elements of `element_size` bytes at `address` end inside the memory.
inline void require_in_memory(std::uint32_t address, std::uint32_t count,
                              std::uint32_t element_size) {
  const std::uint64_t end =
      std::uint64_t{address} + std::uint64_t{count} * std::uint64_t{element_size};
  if (end > memory_bytes()) trap();
}

// A host address as a pointer into the linear memory.
template <class T>
T* at(std::uint32_t address) {
  return reinterpret_cast<T*>(static_cast<std::uintptr_t>(address));
}

}  // namespace lumoq::wasm

#pragma once
// Copies a result into a fresh heap block, the form in which the result slots own it.

#include <cstdint>
#include <cstring>
#include <span>

#include "heap.hpp"
#include "trap.hpp"

namespace lumoq::wasm {

struct OwnedBlock {
  std::uint32_t address;
  std::uint32_t capacity;
};

// A block holding a copy of `items`; for no items, the empty block at `empty_address`.
template <class T>
OwnedBlock copy_to_block(std::span<const T> items, std::uint32_t empty_address) {
  if (items.empty()) return OwnedBlock{empty_address, 0};
  const auto bytes = static_cast<std::uint32_t>(items.size_bytes());
  const std::uint32_t address = heap_allocate(bytes);
  std::memcpy(at<void>(address), items.data(), bytes);
  return OwnedBlock{address, bytes};
}

}  // namespace lumoq::wasm

// A first-fit allocator over an address-ordered list of free blocks, merged with their
// neighbours when freed. Every block carries an 8-byte header just before its address:
// its capacity (a multiple of 8) and the size it was allocated with (FREE while it is free).
// The memory comes only from memory.grow, by whole pages, and is never given back.

#include "heap.hpp"

#include <cstddef>

#include "trap.hpp"

namespace lumoq::wasm {
namespace {

constexpr std::uint32_t HEADER_SIZE = 8;
constexpr std::uint32_t FREE = 0xFFFF'FFFF;
// A free block keeps the address of the next free block in its first 4 bytes.
constexpr std::uint32_t MIN_CAPACITY = 8;

struct Header {
  std::uint32_t capacity;
  std::uint32_t size;
};

Header& header_of(std::uint32_t block) { return *at<Header>(block - HEADER_SIZE); }
std::uint32_t& next_of(std::uint32_t block) { return *at<std::uint32_t>(block); }
std::uint64_t end_of(std::uint32_t block) {
  return std::uint64_t{block} + header_of(block).capacity;
}

// The allocator's only state, kept between calls: the first free block (0 for none).
constinit std::uint32_t free_head = 0;

std::uint32_t capacity_for(std::uint32_t size) {
  const std::uint32_t rounded = (size + 7u) & ~7u;
  return rounded < MIN_CAPACITY ? MIN_CAPACITY : rounded;
}

// Hands out the free block `block`, which `link` points to, splitting off what it does not need.
std::uint32_t take(std::uint32_t& link, std::uint32_t block, std::uint32_t capacity,
                   std::uint32_t size) {
  Header& header = header_of(block);
  if (header.capacity - capacity >= HEADER_SIZE + MIN_CAPACITY) {
    const std::uint32_t rest = block + capacity + HEADER_SIZE;
    header_of(rest) = Header{header.capacity - capacity - HEADER_SIZE, FREE};
    next_of(rest) = next_of(block);
    link = rest;
    header.capacity = capacity;
  } else {
    link = next_of(block);
  }
  header.size = size;
  return block;
}

// The first free block of at least `capacity` bytes, taken; 0 when there is none.
std::uint32_t take_first_fit(std::uint32_t capacity, std::uint32_t size) {
  std::uint32_t* link = &free_head;
  while (*link != 0) {
    const std::uint32_t block = *link;
    if (header_of(block).capacity >= capacity) return take(*link, block, capacity, size);
    link = &next_of(block);
  }
  return 0;
}

std::uint32_t last_free_block() {
  std::uint32_t block = free_head;
  while (block != 0 && next_of(block) != 0) block = next_of(block);
  return block;
}

// Grows the memory so that a free block of `capacity` bytes exists: the last free block is
// extended when it ends at the end of the memory, else the new pages become a free block.
void grow_for(std::uint32_t capacity) {
  const std::uint32_t last = last_free_block();
  const bool extends = last != 0 && end_of(last) == memory_bytes();
  const std::uint64_t missing = extends ? std::uint64_t{capacity} - header_of(last).capacity
                                        : std::uint64_t{capacity} + HEADER_SIZE;
  const std::uint64_t pages = (missing + WASM_PAGE_BYTES - 1) / WASM_PAGE_BYTES;
  const std::size_t old_pages = __builtin_wasm_memory_grow(0, static_cast<std::size_t>(pages));
  if (old_pages == static_cast<std::size_t>(-1)) trap();
  const std::uint64_t start = std::uint64_t{old_pages} * WASM_PAGE_BYTES;
  const std::uint64_t grown = pages * WASM_PAGE_BYTES;
  if (last != 0 && end_of(last) == start) {
    header_of(last).capacity += static_cast<std::uint32_t>(grown);
    return;
  }
  const auto block = static_cast<std::uint32_t>(start + HEADER_SIZE);
  header_of(block) = Header{static_cast<std::uint32_t>(grown - HEADER_SIZE), FREE};
  next_of(block) = 0;
  (last == 0 ? free_head : next_of(last)) = block;
}

// Puts `block` back into the list in address order, merged with adjacent free blocks.
void insert_free(std::uint32_t block) {
  header_of(block).size = FREE;
  std::uint32_t previous = 0;
  std::uint32_t* link = &free_head;
  while (*link != 0 && *link < block) {
    previous = *link;
    link = &next_of(previous);
  }
  next_of(block) = *link;
  *link = block;
  const std::uint32_t next = next_of(block);
  if (next != 0 && end_of(block) + HEADER_SIZE == next) {
    header_of(block).capacity += HEADER_SIZE + header_of(next).capacity;
    next_of(block) = next_of(next);
  }
  if (previous != 0 && end_of(previous) + HEADER_SIZE == block) {
    header_of(previous).capacity += HEADER_SIZE + header_of(block).capacity;
    next_of(previous) = next_of(block);
  }
}

}  // namespace

std::uint32_t heap_allocate(std::uint32_t size) {
  if (size == 0 || size > MAX_BLOCK_SIZE) trap();
  const std::uint32_t capacity = capacity_for(size);
  for (;;) {
    const std::uint32_t block = take_first_fit(capacity, size);
    if (block != 0) return block;
    grow_for(capacity);
  }
}

void heap_release(std::uint32_t address, std::uint32_t size) {
  if (address % 8 != 0 || address < HEADER_SIZE || size > MAX_BLOCK_SIZE) trap();
  if (header_of(address).size != size) trap();
  insert_free(address);
}

void heap_release_any(std::uint32_t address) {
  if (address % 8 != 0 || address < HEADER_SIZE) trap();
  if (header_of(address).size == FREE) trap();
  insert_free(address);
}

}  // namespace lumoq::wasm

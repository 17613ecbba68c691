// Every C++ allocation inside the module goes through the module's own allocator. With
// exceptions off, a failure traps instead of throwing.

#include <cstddef>
#include <cstdint>
#include <new>

#include "heap.hpp"
#include "trap.hpp"

namespace {

void* allocate(std::size_t size) {
  if (size > lumoq::wasm::MAX_BLOCK_SIZE) lumoq::wasm::trap();
  // A request for 0 bytes is turned into 1 byte because heap_allocate traps on size 0, so even an
  // empty new gets its own block, 8-byte aligned.
  const auto bytes = static_cast<std::uint32_t>(size == 0 ? 1 : size);
  return lumoq::wasm::at<void>(lumoq::wasm::heap_allocate(bytes));
}

// Blocks are 8-byte aligned; nothing in the module asks for more.
void* allocate_aligned(std::size_t size, std::align_val_t alignment) {
  // Only alignments of 8 or less are served: a request for 16, for example, traps, since heap
  // blocks are only guaranteed to start on a multiple of 8.
  if (static_cast<std::size_t>(alignment) > 8) lumoq::wasm::trap();
  return allocate(size);
}

void release(void* pointer) {
  // Deleting null does nothing, as C++ requires; passing address 0 on to heap_release_any would
  // trap, because 0 is below the header size.
  if (pointer == nullptr) return;
  lumoq::wasm::heap_release_any(
      static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(pointer)));
}

}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
// The nothrow forms never return null: a failure traps, as in the throwing forms.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new(std::size_t size, std::align_val_t alignment) {
  return allocate_aligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
  return allocate_aligned(size, alignment);
}

void operator delete(void* pointer) noexcept { release(pointer); }
void operator delete[](void* pointer) noexcept { release(pointer); }
// The size and alignment arguments are ignored; heap_release_any finds the block through its
// header and traps if that block is already free.
void operator delete(void* pointer, std::size_t) noexcept { release(pointer); }
void operator delete[](void* pointer, std::size_t) noexcept { release(pointer); }
void operator delete(void* pointer, std::align_val_t) noexcept { release(pointer); }
void operator delete[](void* pointer, std::align_val_t) noexcept { release(pointer); }
void operator delete(void* pointer, std::size_t, std::align_val_t) noexcept { release(pointer); }
void operator delete[](void* pointer, std::size_t, std::align_val_t) noexcept { release(pointer); }

// lf_alloc and lf_free: the host's way to place its samples and words in the module's memory.

#include <cstdint>

#include "heap.hpp"
#include "trap.hpp"

namespace {
// The address lf_alloc gives for 0 bytes: it holds nothing and is never released.
constexpr std::uint32_t EMPTY_BLOCK = 1;
}  // namespace

extern "C" __attribute__((export_name("lf_alloc"))) std::uint32_t lf_alloc(std::uint32_t size) {
  if (size == 0) return EMPTY_BLOCK;
  if (size > lumoq::wasm::MAX_BLOCK_SIZE) lumoq::wasm::trap();
  return lumoq::wasm::heap_allocate(size);
}

extern "C" __attribute__((export_name("lf_free"))) void lf_free(std::uint32_t address,
                                                                std::uint32_t size) {
  if (size == 0) return;
  lumoq::wasm::heap_release(address, size);
}

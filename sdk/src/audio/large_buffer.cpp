#include "lumoq/large_buffer.hpp"

#include <sys/mman.h>

#include <cstdlib>

namespace lumoq::detail {

namespace {
constexpr std::size_t kHugePageBytes = std::size_t{2} << 20;
}

void* allocate_large(std::size_t bytes) {
  if (bytes > static_cast<std::size_t>(-1) - kHugePageBytes) return nullptr;
  const std::size_t rounded = (bytes + kHugePageBytes - 1) / kHugePageBytes * kHugePageBytes;
  void* const block = std::aligned_alloc(kHugePageBytes, rounded);
  // Only a hint: without transparent huge pages the memory works the same, just slower to touch.
  if (block != nullptr) ::madvise(block, rounded, MADV_HUGEPAGE);
  return block;
}

void free_large(void* block) { std::free(block); }

}  // namespace lumoq::detail

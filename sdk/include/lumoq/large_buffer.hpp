#pragma once
// An allocator for signal-sized buffers. Blocks of 4 MiB and more are aligned to 2 MiB and
// marked for transparent huge pages, so that filling a few minutes of audio costs a few dozen
// page faults instead of ten thousand; smaller blocks come from operator new as usual.

#include <cstddef>
#include <new>
#include <vector>

namespace lumoq {

namespace detail {
// nullptr when the memory cannot be had.
void* allocate_large(std::size_t bytes);
void free_large(void* block);
inline constexpr std::size_t kLargeBlockBytes = std::size_t{4} << 20;
}  // namespace detail

template <class T>
struct LargeBufferAllocator {
  using value_type = T;

  LargeBufferAllocator() = default;
  template <class U>
  LargeBufferAllocator(const LargeBufferAllocator<U>&) noexcept {}  // NOLINT: rebinding

  T* allocate(std::size_t n) {
    if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
    const std::size_t bytes = n * sizeof(T);
    if (bytes < detail::kLargeBlockBytes) return static_cast<T*>(::operator new(bytes));
    void* const block = detail::allocate_large(bytes);
    if (block == nullptr) throw std::bad_alloc();
    return static_cast<T*>(block);
  }

  void deallocate(T* p, std::size_t n) noexcept {
    if (n * sizeof(T) < detail::kLargeBlockBytes) {
      ::operator delete(p);
    } else {
      detail::free_large(p);
    }
  }

  template <class U>
  bool operator==(const LargeBufferAllocator<U>&) const noexcept {
    return true;
  }
};

// A mono signal, one float per time step.
using MonoSamples = std::vector<float, LargeBufferAllocator<float>>;

}  // namespace lumoq

// The slots are the module's state between calls, beside the allocator's free list; both live
// as long as the instance.

#include "slots.hpp"

#include "heap.hpp"
#include "trap.hpp"

namespace lumoq::wasm {
namespace {

struct Block {
  std::uint32_t address;
  std::uint32_t capacity;
};

// An empty block: an address that holds no bytes and nothing to release.
void release(const Block& block) {
  if (block.capacity != 0) heap_release(block.address, block.capacity);
}

std::uint32_t address_of(const void* pointer) {
  return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(pointer));
}

constinit Block words{4, 0};
constinit Block text{1, 0};
constinit std::uint32_t text_length = 0;
constinit AlignmentResult alignment{0.0, 0.0, 0.0};

constinit bool words_busy = false;
constinit bool text_busy = false;
constinit bool alignment_busy = false;

// Marks a slot busy for the lifetime of a replacement; a busy slot traps.
class Replacing {
 public:
  explicit Replacing(bool& busy) : busy_(busy) {
    if (busy_) trap();
    busy_ = true;
  }
  ~Replacing() { busy_ = false; }
  Replacing(const Replacing&) = delete;
  Replacing& operator=(const Replacing&) = delete;

 private:
  bool& busy_;
};

}  // namespace

std::uint32_t words_address() {
  if (words_busy) trap();
  return words.address;
}

void replace_words(std::uint32_t address, std::uint32_t capacity) {
  const Replacing replacing(words_busy);
  release(words);
  words = Block{address, capacity};
}

std::uint32_t text_address() {
  if (text_busy) trap();
  return text.address;
}

void replace_text(std::uint32_t address, std::uint32_t capacity, std::uint32_t length) {
  const Replacing replacing(text_busy);
  release(text);
  text = Block{address, capacity};
  text_length = length;
}

std::uint32_t alignment_address() { return address_of(&alignment); }

void store_alignment(const AlignmentResult& result) {
  const Replacing replacing(alignment_busy);
  alignment = result;
}

}  // namespace lumoq::wasm

// lf_iscc and lf_str_ptr: the ISCC Audio-Code text of words the host placed in memory.

#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "heap_block.hpp"
#include "lumoq/fingerprint.hpp"
#include "slots.hpp"
#include "trap.hpp"

namespace {
// The text slot's address when it holds no text.
constexpr std::uint32_t NO_TEXT = 1;
}  // namespace

extern "C" __attribute__((export_name("lf_iscc"))) std::uint32_t lf_iscc(std::uint32_t words,
                                                                         std::uint32_t count) {
  using namespace lumoq::wasm;
  require_in_memory(words, count, sizeof(std::uint32_t));
  std::vector<std::uint32_t> copied(count);
  if (count != 0) std::memcpy(copied.data(), at<const void>(words), count * sizeof(std::uint32_t));
  const std::string text = lumoq::iscc_audio_code(copied);
  const OwnedBlock block = copy_to_block(std::span<const char>(text), NO_TEXT);
  replace_text(block.address, block.capacity, static_cast<std::uint32_t>(text.size()));
  return static_cast<std::uint32_t>(text.size());
}

extern "C" __attribute__((export_name("lf_str_ptr"))) std::uint32_t lf_str_ptr() {
  return lumoq::wasm::text_address();
}

// lf_fingerprint and lf_out_ptr: the engine's words for samples the host placed in memory.

#include <cmath>
#include <cstdint>
#include <span>

#include "heap_block.hpp"
#include "lumoq/fingerprint.hpp"
#include "slots.hpp"
#include "trap.hpp"

namespace {

// The words slot's address when it holds no words.
constexpr std::uint32_t NO_WORDS = 4;
// 2 bytes per 16-bit sample at 11025 Hz must stay below 2^31.
constexpr std::uint32_t MAX_RESAMPLED_LENGTH = (1u << 30) - 1;

// The resampler's output count floor(11025 / rate × count), formed as the resampler forms it
// and saturated to 32 bits: a rate of 0 with samples saturates.
std::uint32_t resampled_length(std::uint32_t count, std::uint32_t rate) {
  if (rate == lumoq::TARGET_RATE || count == 0) return count;
  const double ratio = static_cast<double>(lumoq::TARGET_RATE) / static_cast<double>(rate);
  const double length = std::floor(ratio * static_cast<double>(count));
  return length < 4294967296.0 ? static_cast<std::uint32_t>(length) : 0xFFFF'FFFFu;
}

}  // namespace

extern "C" __attribute__((export_name("lf_fingerprint"))) std::uint32_t lf_fingerprint(
    std::uint32_t samples, std::uint32_t count, std::uint32_t rate) {
  using namespace lumoq::wasm;
  require_in_memory(samples, count, sizeof(float));
  if (resampled_length(count, rate) > MAX_RESAMPLED_LENGTH) trap();
  const lumoq::Fingerprint words =
      count == 0 ? lumoq::Fingerprint{}
                 : lumoq::fingerprint_samples(std::span(at<const float>(samples), count), rate);
  const OwnedBlock block = copy_to_block(std::span<const std::uint32_t>(words), NO_WORDS);
  replace_words(block.address, block.capacity);
  return static_cast<std::uint32_t>(words.size());
}

extern "C" __attribute__((export_name("lf_out_ptr"))) std::uint32_t lf_out_ptr() {
  return lumoq::wasm::words_address();
}

// lf_compare and lf_compare_out: the alignment of two fingerprints placed in memory.

#include <cstdint>
#include <optional>
#include <span>

#include "alignment.hpp"
#include "slots.hpp"
#include "trap.hpp"

extern "C" __attribute__((export_name("lf_compare"))) std::uint32_t lf_compare(
    std::uint32_t a, std::uint32_t a_count, std::uint32_t b, std::uint32_t b_count) {
  using namespace lumoq::wasm;
  // An empty side has no alignment; neither range is looked at.
  if (a_count == 0 || b_count == 0) return 0;
  require_in_memory(a, a_count, sizeof(std::uint32_t));
  require_in_memory(b, b_count, sizeof(std::uint32_t));
  const std::optional<AlignmentResult> found =
      align_fingerprints(std::span(at<const std::uint32_t>(a), a_count),
                         std::span(at<const std::uint32_t>(b), b_count));
  if (!found) return 0;
  store_alignment(*found);
  return 1;
}

extern "C" __attribute__((export_name("lf_compare_out"))) std::uint32_t lf_compare_out() {
  return lumoq::wasm::alignment_address();
}

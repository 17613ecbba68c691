#pragma once
// Where one fingerprint lies inside another: word offset, mean differing bits, overlap.

#include <cstdint>
#include <optional>
#include <span>

namespace lumoq::wasm {

// Three little-endian doubles in the module's memory, read by the host through lf_compare_out.
struct AlignmentResult {
  double offset_words;
  double mean_differing_bits;
  double overlap_words;
};
static_assert(sizeof(AlignmentResult) == 24);

// The offset at which `query` best matches `reference`: the 8 offsets with the most votes from
// words sharing their top 12 bits are compared bit by bit and the lowest mean wins. Nothing
// when the two share no key (an empty side included).
std::optional<AlignmentResult> align_fingerprints(std::span<const std::uint32_t> reference,
                                                  std::span<const std::uint32_t> query);

}  // namespace lumoq::wasm

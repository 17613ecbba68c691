#pragma once
// Reading a whole decoded stream the way the audio targets do.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "fuzz_target.hpp"
#include "lumoq/result.hpp"

namespace lumoq::fuzz {

// Every sample of a decoder (WAV reader or FLAC decoder) in blocks of changing sizes, to its
// end: how many there were, or the read's failure. A read never gives more than it was asked.
template <class Sample, class Decoder>
Result<std::uint64_t> read_all(Decoder& decoder) {
  std::vector<Sample> block(4099);
  std::uint64_t total = 0;
  for (std::size_t round = 0;; ++round) {
    const std::size_t want = 1 + (round * 977) % block.size();
    const auto got = decoder.read(std::span<Sample>(block.data(), want));
    if (!got) return got.failure();
    require(*got <= want);
    if (*got == 0) return total;
    total += *got;
  }
}

}  // namespace lumoq::fuzz

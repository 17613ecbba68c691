#pragma once
// A straightforward evaluation of the fingerprint engine, step by step in the documented orders,
// with no caching, no parallelism and no shortcuts: the yardstick for the library's fast paths.

#include <cstdint>
#include <span>
#include <vector>

namespace lumoq::testing {

std::vector<std::int16_t> reference_resample(std::span<const float> samples, std::uint32_t rate);

// Outputs [first, first + length) of the same resampling (clipped to its output count).
std::vector<std::int16_t> reference_resample(std::span<const float> samples, std::uint32_t rate,
                                             std::uint64_t first, std::uint64_t length);

// The words of a signal at 11025 Hz (FFTW for the transform, as the native library).
std::vector<std::uint32_t> reference_words(std::span<const std::int16_t> signal);

}  // namespace lumoq::testing

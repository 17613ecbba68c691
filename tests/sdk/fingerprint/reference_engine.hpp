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

enum class ReferenceFft { fftw, radix2 };

// The words of a signal at 11025 Hz, with FFTW for the transform (as the native library) or with
// the portable radix-2 FFT (as the WebAssembly module).
std::vector<std::uint32_t> reference_words(std::span<const std::int16_t> signal,
                                           ReferenceFft fft = ReferenceFft::fftw);

}  // namespace lumoq::testing

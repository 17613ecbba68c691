#pragma once
// The fingerprint engine's stages below fingerprint_samples, for the engine's own files.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "lumoq/fingerprint.hpp"
#include "lumoq/fingerprint_classifiers.hpp"

namespace lumoq::detail {

inline constexpr std::size_t FIRST_BIN = 10;
inline constexpr std::size_t LAST_BIN = 1307;

// The Hamming window divided by 32767, one weight per frame position.
std::vector<double> frame_window();

// The chroma band (0 to 11) of each FFT bin; bins outside FIRST_BIN .. LAST_BIN hold 0.
std::vector<std::uint8_t> band_map();

// The fingerprint of a signal already at 11025 Hz, its frames split over at most `workers`
// threads; the result does not depend on `workers`.
Fingerprint fingerprint_signal(std::span<const std::int16_t> signal, std::size_t workers);

// fingerprint_samples with the resampling split over at most `workers` threads.
Fingerprint fingerprint_samples(std::span<const float> samples, std::uint32_t rate,
                                std::size_t workers);

}  // namespace lumoq::detail

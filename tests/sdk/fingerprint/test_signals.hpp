#pragma once
// Generated mono test signals (deterministic, no files).

#include <cstddef>
#include <cstdint>
#include <vector>

namespace lumoq::testing {

// Uniform noise in [-amplitude, amplitude) from a fixed-seed generator.
std::vector<float> noise(std::size_t count, float amplitude, std::uint32_t seed = 1);

// A sum of sines of the given frequencies (Hz) at `rate`, each with amplitude `amplitude`.
std::vector<float> tones(std::size_t count, std::uint32_t rate, std::vector<double> frequencies,
                         float amplitude);

// A sine sweeping from `from` to `to` Hz over the whole signal.
std::vector<float> chirp(std::size_t count, std::uint32_t rate, double from, double to,
                         float amplitude);

// Silence with short noise bursts every `period` samples.
std::vector<float> bursts(std::size_t count, std::size_t period, std::size_t length);

// A melody-like signal: notes of a few harmonics changing every quarter second, plus a little
// noise, so that the chroma moves and the words vary.
std::vector<float> music(std::size_t count, std::uint32_t rate, std::uint32_t seed = 7);

}  // namespace lumoq::testing

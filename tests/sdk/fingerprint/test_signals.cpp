/*
 * Deterministic mono test signals with no files: each generator fills a vector sample by sample,
 * and every random value comes from a small 32-bit linear congruential generator seeded per call.
 * The same arguments therefore always give the same samples. Noise and bursts use only the
 * generator, tones and chirp only sines, and music mixes both.
 */
#include "test_signals.hpp"

#include <cmath>

namespace lumoq::testing {
namespace {

constexpr double TWO_PI = 6.283185307179586;

// Each step advances the 32-bit state and maps its top 24 bits to a float, so a given seed always
// yields the same sequence.
struct Lcg {
  std::uint32_t state;
  float next() {  // in [-1, 1)
    state = state * 1664525u + 1013904223u;
    // The top 24 bits span 0 to 16777215; divided by 8388608 they give [0, 2), and subtracting 1
    // gives [-1, 1).
    return static_cast<float>(state >> 8) / 8388608.0f - 1.0f;
  }
};

}  // namespace

std::vector<float> noise(std::size_t count, float amplitude, std::uint32_t seed) {
  Lcg lcg{seed};
  std::vector<float> out(count);
  for (float& v : out) v = lcg.next() * amplitude;
  return out;
}

std::vector<float> tones(std::size_t count, std::uint32_t rate, std::vector<double> frequencies,
                         float amplitude) {
  std::vector<float> out(count);
  for (std::size_t i = 0; i < count; ++i) {
    double v = 0.0;
    // Each sample's phase is computed from its index rather than accumulated, so every sine keeps
    // the requested amplitude and frequency at any length.
    for (const double f : frequencies) v += std::sin(TWO_PI * f * static_cast<double>(i) / rate);
    out[i] = static_cast<float>(v * amplitude);
  }
  return out;
}

std::vector<float> chirp(std::size_t count, std::uint32_t rate, double from, double to,
                         float amplitude) {
  std::vector<float> out(count);
  const double seconds = static_cast<double>(count) / rate;
  for (std::size_t i = 0; i < count; ++i) {
    const double t = static_cast<double>(i) / rate;
    // This phase is the integral of a frequency rising linearly from `from` at t = 0 to `to` at t
    // = seconds.
    const double phase = TWO_PI * (from * t + (to - from) * t * t / (2.0 * seconds));
    out[i] = static_cast<float>(std::sin(phase) * amplitude);
  }
  return out;
}

std::vector<float> bursts(std::size_t count, std::size_t period, std::size_t length) {
  std::vector<float> out(count, 0.0f);
  Lcg lcg{3};
  // The first burst starts half a period in; each lasts `length` samples, cut off at the end of
  // the signal.
  for (std::size_t start = period / 2; start < count; start += period) {
    for (std::size_t i = start; i < std::min(count, start + length); ++i)
      out[i] = lcg.next() * 0.8f;
  }
  return out;
}

std::vector<float> music(std::size_t count, std::uint32_t rate, std::uint32_t seed) {
  Lcg lcg{seed};
  std::vector<float> out(count);
  const std::size_t note_length = rate / 4;
  double frequency = 220.0;
  for (std::size_t i = 0; i < count; ++i) {
    if (i % note_length == 0) {
      // The generator value plus one, times 12, lies in [0, 24), so the note stays within two
      // octaves above 110 Hz.
      const int step = static_cast<int>((lcg.next() + 1.0f) * 12.0f);
      frequency = 110.0 * std::pow(2.0, step / 12.0);
    }
    const double t = static_cast<double>(i) / rate;
    const double v = 0.5 * std::sin(TWO_PI * frequency * t) +
                     0.25 * std::sin(TWO_PI * 2.0 * frequency * t) +
                     0.125 * std::sin(TWO_PI * 3.0 * frequency * t);
    // The harmonics peak at 0.875, scaled to 0.7, plus at most 0.01 of noise.
    out[i] = static_cast<float>(v * 0.8 + lcg.next() * 0.01f);
  }
  return out;
}

}  // namespace lumoq::testing

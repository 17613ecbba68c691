// fingerprint_samples alone on 4 minutes of generated mono audio (run under taskset -c 0,1 to
// measure it on two cores, as `make bench` does).

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "lumoq/fingerprint.hpp"

namespace {

// Four minutes of a few changing tones with a little noise, at `rate`.
std::vector<float> four_minutes(std::uint32_t rate) {
  const std::size_t count = static_cast<std::size_t>(rate) * 240;
  std::vector<float> samples(count);
  std::uint32_t state = 12345;
  for (std::size_t i = 0; i < count; ++i) {
    const double t = static_cast<double>(i) / rate;
    const double f = 220.0 * std::pow(2.0, static_cast<double>((i / (rate / 4)) % 12) / 12.0);
    state = state * 1664525u + 1013904223u;
    const double noise = static_cast<double>(state >> 8) / 8388608.0 - 1.0;
    samples[i] = static_cast<float>(0.5 * std::sin(6.283185307179586 * f * t) + 0.01 * noise);
  }
  return samples;
}

void BM_FingerprintFourMinutes(benchmark::State& state) {
  const auto rate = static_cast<std::uint32_t>(state.range(0));
  const std::vector<float> samples = four_minutes(rate);
  for (auto _ : state) {
    const lumoq::Fingerprint words = lumoq::fingerprint_samples(samples, rate);
    benchmark::DoNotOptimize(words.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(samples.size()));
}

BENCHMARK(BM_FingerprintFourMinutes)
    ->Arg(44100)
    ->Arg(48000)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

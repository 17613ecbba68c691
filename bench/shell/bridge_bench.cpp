// The command bridge, timed in the page of the real shell (performance.now() around invoke):
//   BridgeRawReply/209715200  a 200 MiB binary reply, from the call to the whole ArrayBuffer
//   BridgeSmallCall           one small JSON call's round trip (mean of 200 in a row)
// Run it on 2 cores as `make bench` does: taskset -c 0,1 build/lumoq-bridge-bench. Without a
// DISPLAY it starts its own Xvfb.

#include <benchmark/benchmark.h>

#include <memory>
#include <numeric>

#include "probe_session.hpp"

namespace {

using lumoq::bench::ProbeSession;

ProbeSession* session(benchmark::State& state) {
  // One probe for the whole run, stopped (with its Xvfb) when the program ends.
  static const auto started = ProbeSession::start(LUMOQ_PROBE);
  if (!started) {
    state.SkipWithError(started.error().c_str());
    return nullptr;
  }
  return started->get();
}

void BridgeRawReply(benchmark::State& state) {
  ProbeSession* probe = session(state);
  if (!probe) return;
  const auto size = static_cast<std::size_t>(state.range(0));
  for (auto _ : state) {
    const auto result = probe->check("large", {{"size", size}});
    if (!result || result->value("bytes", std::size_t(0)) != size ||
        !result->value("pattern", false)) {
      state.SkipWithError(result ? "the reply arrived wrong" : result.error().c_str());
      return;
    }
    state.SetIterationTime(result->at("ms").get<double>() / 1000.0);
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(size));
}
BENCHMARK(BridgeRawReply)
    ->Arg(200 << 20)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

void BridgeSmallCall(benchmark::State& state) {
  ProbeSession* probe = session(state);
  if (!probe) return;
  constexpr int calls = 200;
  for (auto _ : state) {
    const auto result = probe->check("roundTrips", {{"count", calls}});
    if (!result) {
      state.SkipWithError(result.error().c_str());
      return;
    }
    const auto& times = result->at("times");
    const double total =
        std::accumulate(times.begin(), times.end(), 0.0,
                        [](double sum, const auto& t) { return sum + t.template get<double>(); });
    state.SetIterationTime(total / calls / 1000.0);
  }
}
BENCHMARK(BridgeSmallCall)->UseManualTime()->Iterations(5)->Unit(benchmark::kMicrosecond);

}  // namespace

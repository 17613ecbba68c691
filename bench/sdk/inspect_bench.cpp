// lumoq-inspect as a process on generated recordings: its time and its peak resident memory (the
// kernel's high-water mark of the child, the "peak_rss_MiB" counter) for 4 minutes, 1 hour and
// 3 hours of 44.1 kHz 16-bit stereo WAV and for an hour of silence in a 41 KB FLAC. The target:
// at most 40 MiB for each.
//
// BM_PairRatio runs lumoq-inspect and `openssl dgst -sha256` (one SHA-256 stream over the same
// bytes, the floor of the analysis) on the 4-minute file in turn, 11 pairs, and reports the
// median of the pair ratios, once with the children on every core of the machine and once pinned
// to cores 0 and 1, whatever the benchmark itself is pinned to. Both of a pair see about the same
// machine load, so the ratio holds up on a busy machine better than either time.
//
// With LUMOQ_BASELINE_INSPECT naming another build's lumoq-inspect (the previous commit's, say),
// the same runs of that binary come beside ("Baseline"), and BM_FourMinutesSideBySide times the
// 4-minute file with both in turn, iteration by iteration, so that both see the same machine
// load; its "ratio" counter is this build's time over the baseline's. Run under taskset -c 0,1,
// as `make bench` does, to measure on two cores.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench_audio.hpp"

namespace {

enum Input : int { four_minutes, one_hour, three_hours, silent_hour };

const char* const NAMES[] = {"four-minutes.wav", "one-hour.wav", "three-hours.wav",
                             "silent-hour.flac"};

// The recordings, each written the first time a benchmark asks for it.
class Inputs {
 public:
  const std::string& path(Input input) {
    auto found = paths_.find(input);
    if (found != paths_.end()) return found->second;
    const std::string path = dir_.path(NAMES[input]);
    if (input == silent_hour) {
      lumoq::bench::write_silence_flac(path, 3600);
    } else {
      lumoq::bench::write_wav(path, 44100, input == four_minutes ? 1 : input == one_hour ? 15 : 45);
    }
    return paths_.emplace(input, path).first->second;
  }

 private:
  lumoq::bench::BenchDir dir_;
  std::map<Input, std::string> paths_;
};

Inputs& inputs() {
  static Inputs made;
  return made;
}

struct ProcessRun {
  bool ok = false;
  double seconds = 0.0;
  double peak_mib = 0.0;
};

// The cores a child runs on: those the benchmark was given, every online core, or cores 0 and 1.
enum class Cores { inherited, every, two };

void set_cores(Cores cores) {
  if (cores == Cores::inherited) return;
  cpu_set_t set;
  CPU_ZERO(&set);
  const long online = ::sysconf(_SC_NPROCESSORS_ONLN);
  const long count = cores == Cores::two ? std::min(2L, online) : online;
  for (long cpu = 0; cpu < count; ++cpu) CPU_SET(static_cast<int>(cpu), &set);
  ::sched_setaffinity(0, sizeof set, &set);
}

// One run of `argv[0]` (looked up on PATH) with `argv`, its output thrown away; ok when it exits
// 0.
ProcessRun run_program(const std::vector<std::string>& argv, Cores cores = Cores::inherited) {
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = ::fork();
  if (pid == 0) {
    set_cores(cores);
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    ::execvp(args[0], args.data());
    ::_exit(127);
  }
  ProcessRun run;
  int status = 0;
  rusage usage{};
  if (pid < 0 || ::wait4(pid, &status, 0, &usage) != pid) return run;
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  run.peak_mib = static_cast<double>(usage.ru_maxrss) / 1024.0;
  return run;
}

ProcessRun run_inspect(const std::string& program, const std::string& path,
                       Cores cores = Cores::inherited) {
  return run_program({program, path}, cores);
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

constexpr int PAIRS = 11;

void BM_PairRatio(benchmark::State& state) {
  const auto cores = static_cast<Cores>(state.range(0));
  const std::string& path = inputs().path(four_minutes);
  const std::vector<std::string> openssl = {"openssl", "dgst", "-sha256", path};
  // One unmeasured pair first, so that both programs and the file are in the page cache.
  run_program(openssl, cores);
  run_inspect(LUMOQ_INSPECT_PATH, path, cores);
  std::vector<double> ratios, ours, theirs;
  for (auto _ : state) {
    const ProcessRun hash = run_program(openssl, cores);
    const ProcessRun now = run_inspect(LUMOQ_INSPECT_PATH, path, cores);
    if (!hash.ok || !now.ok) {
      state.SkipWithError("openssl or lumoq-inspect failed");
      return;
    }
    ratios.push_back(now.seconds / hash.seconds);
    ours.push_back(now.seconds * 1000.0);
    theirs.push_back(hash.seconds * 1000.0);
    state.SetIterationTime(now.seconds);
  }
  state.counters["ratio_median"] = median(ratios);
  state.counters["inspect_ms"] = median(ours);
  state.counters["openssl_ms"] = median(theirs);
  state.SetLabel(cores == Cores::two ? "pinned to cores 0,1" : "every core");
}

std::string baseline() {
  const char* path = std::getenv("LUMOQ_BASELINE_INSPECT");
  return path == nullptr ? std::string() : std::string(path);
}

void inspect_with(benchmark::State& state, const std::string& program) {
  if (program.empty()) {
    state.SkipWithError("LUMOQ_BASELINE_INSPECT is not set");
    return;
  }
  const std::string& path = inputs().path(static_cast<Input>(state.range(0)));
  double peak = 0.0;
  for (auto _ : state) {
    const ProcessRun run = run_inspect(program, path);
    if (!run.ok) {
      state.SkipWithError("lumoq-inspect failed");
      return;
    }
    state.SetIterationTime(run.seconds);
    peak = std::max(peak, run.peak_mib);
  }
  state.counters["peak_rss_MiB"] = peak;
  state.SetLabel(NAMES[state.range(0)]);
}

void BM_Inspect(benchmark::State& state) { inspect_with(state, LUMOQ_INSPECT_PATH); }
void BM_InspectBaseline(benchmark::State& state) { inspect_with(state, baseline()); }

void BM_FourMinutesSideBySide(benchmark::State& state) {
  const std::string other = baseline();
  if (other.empty()) {
    state.SkipWithError("LUMOQ_BASELINE_INSPECT is not set");
    return;
  }
  const std::string& path = inputs().path(four_minutes);
  double ours = 0.0, theirs = 0.0;
  for (auto _ : state) {
    const ProcessRun before = run_inspect(other, path);
    const ProcessRun now = run_inspect(LUMOQ_INSPECT_PATH, path);
    if (!before.ok || !now.ok) {
      state.SkipWithError("lumoq-inspect failed");
      return;
    }
    theirs += before.seconds;
    ours += now.seconds;
    state.SetIterationTime(now.seconds);
  }
  const auto n = static_cast<double>(state.iterations());
  state.counters["ms"] = ours / n * 1000.0;
  state.counters["baseline_ms"] = theirs / n * 1000.0;
  state.counters["ratio"] = ours / theirs;
}

// Each iteration is one process, timed from its start to its end; the long inputs run few times.
void timed_by_process(benchmark::internal::Benchmark* b) {
  b->UseManualTime()->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_PairRatio)
    ->Apply(timed_by_process)
    ->Arg(static_cast<int>(Cores::every))
    ->Arg(static_cast<int>(Cores::two))
    ->Iterations(PAIRS);
BENCHMARK(BM_Inspect)->Apply(timed_by_process)->Arg(four_minutes)->Iterations(20);
BENCHMARK(BM_Inspect)->Apply(timed_by_process)->Arg(one_hour)->Iterations(2);
BENCHMARK(BM_Inspect)->Apply(timed_by_process)->Arg(three_hours)->Iterations(1);
BENCHMARK(BM_Inspect)->Apply(timed_by_process)->Arg(silent_hour)->Iterations(2);
BENCHMARK(BM_InspectBaseline)->Apply(timed_by_process)->Arg(four_minutes)->Iterations(20);
BENCHMARK(BM_InspectBaseline)->Apply(timed_by_process)->Arg(one_hour)->Iterations(2);
BENCHMARK(BM_InspectBaseline)->Apply(timed_by_process)->Arg(three_hours)->Iterations(1);
BENCHMARK(BM_InspectBaseline)->Apply(timed_by_process)->Arg(silent_hour)->Iterations(2);
BENCHMARK(BM_FourMinutesSideBySide)->Apply(timed_by_process)->Iterations(40);

}  // namespace

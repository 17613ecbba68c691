// analyse_file on two generated 4-minute 16-bit stereo WAV files (44.1 and 48 kHz), beside its
// file passes alone and beside `sha256sum` run on the same files, the yardstick for analyse_file
// (at most 3x its time at 44.1 kHz, 5x at 48 kHz). Run under taskset -c 0,1 to measure on two
// cores, as `make bench` does.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench_audio.hpp"
#include "lumoq/analysis.hpp"
#include "lumoq/audio.hpp"
#include "lumoq/audio_hash.hpp"
#include "lumoq/sha256.hpp"

namespace {

// The two files, made once per run in a temporary directory that goes with the process.
class BenchFiles {
 public:
  BenchFiles() {
    for (const std::uint32_t rate : {44100U, 48000U}) lumoq::bench::write_wav(path(rate), rate);
    std::fprintf(stderr, "bench files: %s\n", path(0).c_str());
  }
  std::string path(std::uint32_t rate) const {
    return dir_.path("four-minutes-" + std::to_string(rate) + ".wav");
  }

 private:
  lumoq::bench::BenchDir dir_;
};

const BenchFiles& files() {
  static const BenchFiles made;
  return made;
}

template <class Step>
void run(benchmark::State& state, Step step) {
  const std::string path = files().path(static_cast<std::uint32_t>(state.range(0)));
  for (auto _ : state) {
    if (!step(path)) state.SkipWithError("the step failed");
  }
  state.SetBytesProcessed(state.iterations() *
                          static_cast<std::int64_t>(std::filesystem::file_size(path)));
}

void BM_AnalyseFile(benchmark::State& state) {
  run(state, [](const std::string& path) { return lumoq::analyse_file(path).ok(); });
}

void BM_FileSha256(benchmark::State& state) {
  run(state, [](const std::string& path) { return lumoq::file_sha256(path).ok(); });
}

void BM_AudioContentHash(benchmark::State& state) {
  run(state, [](const std::string& path) { return lumoq::audio_content_hash(path).ok(); });
}

void BM_DecodeMono(benchmark::State& state) {
  run(state, [](const std::string& path) {
    const auto mono = lumoq::decode_mono(path, lumoq::AudioFormat::wav);
    if (mono) benchmark::DoNotOptimize(mono->samples.data());
    return mono.ok();
  });
}

// The yardstick: coreutils' sha256sum on the same file, as a process of its own (no shell).
bool sha256sum_tool(const std::string& path) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  std::string program = "sha256sum";
  std::string argument = path;
  char* const argv[] = {program.data(), argument.data(), nullptr};
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, "sha256sum", &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  return spawned == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
         WEXITSTATUS(status) == 0;
}

void BM_Sha256sumTool(benchmark::State& state) { run(state, sha256sum_tool); }

#define LUMOQ_FILE_BENCH(name) \
  BENCHMARK(name)->Arg(44100)->Arg(48000)->Unit(benchmark::kMillisecond)->UseRealTime()

LUMOQ_FILE_BENCH(BM_Sha256sumTool);
LUMOQ_FILE_BENCH(BM_AnalyseFile);
LUMOQ_FILE_BENCH(BM_FileSha256);
LUMOQ_FILE_BENCH(BM_AudioContentHash);
LUMOQ_FILE_BENCH(BM_DecodeMono);

}  // namespace

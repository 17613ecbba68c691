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

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "lumoq/analysis.hpp"
#include "lumoq/audio.hpp"
#include "lumoq/audio_hash.hpp"
#include "lumoq/sha256.hpp"

namespace {

void put(std::ofstream& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.put(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// Four minutes of changing tones with a little noise, 16-bit stereo.
void write_wav(const std::string& path, std::uint32_t rate) {
  const std::uint32_t frames = rate * 240;
  std::ofstream out(path, std::ios::binary);
  out.write("RIFF", 4);
  put(out, 36 + frames * 4, 4);
  out.write("WAVEfmt ", 8);
  put(out, 16, 4);
  put(out, 1, 2);
  put(out, 2, 2);
  put(out, rate, 4);
  put(out, rate * 4, 4);
  put(out, 4, 2);
  put(out, 16, 2);
  out.write("data", 4);
  put(out, frames * 4, 4);
  std::uint32_t state = 12345;
  std::vector<char> bytes(static_cast<std::size_t>(frames) * 4);
  for (std::uint32_t i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / rate;
    const double f = 220.0 * std::pow(2.0, static_cast<double>((i / (rate / 4)) % 12) / 12.0);
    for (int c = 0; c < 2; ++c) {
      state = state * 1664525u + 1013904223u;
      const double noise = static_cast<double>(state >> 8) / 8388608.0 - 1.0;
      const double v = 0.5 * std::sin(6.283185307179586 * f * t + c) + 0.01 * noise;
      const auto s = static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(v * 32767)));
      bytes[4 * i + 2 * c] = static_cast<char>(s & 0xFF);
      bytes[4 * i + 2 * c + 1] = static_cast<char>(s >> 8);
    }
  }
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The two files, made once per run in a temporary directory that goes with the process.
class BenchFiles {
 public:
  BenchFiles() {
    std::string pattern = (std::filesystem::temp_directory_path() / "lumoq-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) dir_ = pattern;
    for (const std::uint32_t rate : {44100U, 48000U}) write_wav(path(rate), rate);
    std::fprintf(stderr, "bench files: %s/four-minutes-{44100,48000}.wav\n", dir_.c_str());
  }
  ~BenchFiles() {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  std::string path(std::uint32_t rate) const {
    return dir_ + "/four-minutes-" + std::to_string(rate) + ".wav";
  }

 private:
  std::string dir_;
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

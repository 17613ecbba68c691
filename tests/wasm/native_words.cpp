// The native engine's words for mono float samples, for comparing the WebAssembly module with
// it. Reads raw little-endian float32 samples from a file and prints one word per line in
// hexadecimal. With --time N it instead runs the engine N times on one thread and prints the
// fastest run's seconds.
//
//   lumoq-native-words <samples.f32> <rate> [--time N]

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "engine.hpp"
#include "lumoq/fingerprint.hpp"

namespace {

std::optional<std::vector<float>> read_samples(const char* path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  const std::vector<char> bytes((std::istreambuf_iterator<char>(file)),
                                std::istreambuf_iterator<char>());
  if (bytes.size() % sizeof(float) != 0) return std::nullopt;
  std::vector<float> samples(bytes.size() / sizeof(float));
  std::copy(bytes.begin(), bytes.end(), reinterpret_cast<char*>(samples.data()));
  return samples;
}

int print_words(const std::vector<float>& samples, std::uint32_t rate) {
  for (const std::uint32_t word : lumoq::fingerprint_samples(samples, rate)) {
    std::printf("%08x\n", static_cast<unsigned>(word));
  }
  return 0;
}

int print_fastest_seconds(const std::vector<float>& samples, std::uint32_t rate, int runs) {
  double fastest = 0.0;
  for (int run = 0; run < runs; ++run) {
    const auto start = std::chrono::steady_clock::now();
    const lumoq::Fingerprint words = lumoq::detail::fingerprint_samples(samples, rate, 1);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    if (words.empty() && !samples.empty()) std::fprintf(stderr, "warning: no words\n");
    if (run == 0 || took.count() < fastest) fastest = took.count();
  }
  std::printf("%.6f\n", fastest);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const bool timed = argc == 5 && std::string(argv[3]) == "--time";
  if (argc != 3 && !timed) {
    std::fprintf(stderr, "usage: lumoq-native-words <samples.f32> <rate> [--time N]\n");
    return 2;
  }
  const std::optional<std::vector<float>> samples = read_samples(argv[1]);
  if (!samples) {
    std::fprintf(stderr, "cannot read float32 samples from %s\n", argv[1]);
    return 1;
  }
  const auto rate = static_cast<std::uint32_t>(std::stoul(argv[2]));
  return timed ? print_fastest_seconds(*samples, rate, std::max(1, std::stoi(argv[4])))
               : print_words(*samples, rate);
}

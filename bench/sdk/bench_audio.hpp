#pragma once
// Generated recordings for the benchmarks, written once per run into a temporary directory.

#include <cstdint>
#include <string>

namespace lumoq::bench {

// Four minutes of changing tones with a little noise, 16-bit stereo at `rate`, repeated
// `repeats` times (1: four minutes; 15: an hour).
void write_wav(const std::string& path, std::uint32_t rate, unsigned repeats = 1);

// `seconds` of 44.1 kHz stereo silence as FLAC in frames of 65535 samples (each a constant
// subframe per channel): an hour takes about 41 KB.
void write_silence_flac(const std::string& path, std::uint32_t seconds);

// A fresh directory under the system's temporary directory, removed with what it holds.
class BenchDir {
 public:
  BenchDir();
  ~BenchDir();
  BenchDir(const BenchDir&) = delete;
  BenchDir& operator=(const BenchDir&) = delete;
  std::string path(const std::string& name) const { return dir_ + "/" + name; }

 private:
  std::string dir_;
};

}  // namespace lumoq::bench

#pragma once
// The mono mix straight from the bytes of a WAV data chunk, for the analysis that reads the file
// once: one pass from the stored samples to the mixed ones, with no decoded or interleaved copy
// in between. Every value is the one that decoding, integers_to_floats and MonoMixer give, the
// same operations in the same order.

#include <cstddef>
#include <cstdint>

#include "audio/audio_stream.hpp"

namespace lumoq {

class WavMonoMix {
 public:
  explicit WavMonoMix(const StreamInfo& info);

  // The mix of `count` samples, whole groups of the channel count (a WAV data chunk holds no
  // other), from `bytes` into `out`, which holds groups(count) values.
  void mix(const unsigned char* bytes, std::size_t count, float* out) const;
  std::size_t groups(std::size_t count) const { return count / channels_; }
  std::size_t channels() const { return channels_; }

 private:
  std::size_t sample_bytes_;
  std::size_t channels_;
  bool floating_;
  float scale_;    // of an integer sample, as integers_to_floats scales it
  float divisor_;  // the channel count, as MonoMixer divides by it
};

}  // namespace lumoq

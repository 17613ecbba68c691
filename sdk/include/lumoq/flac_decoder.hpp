#pragma once
// FLAC decoding through libFLAC's stream decoder: STREAMINFO at open, then the samples frame by
// frame, channels interleaved. A stream that libFLAC reports as damaged, that contradicts
// STREAMINFO (a frame of another rate, channel count or width; fewer or more samples than a
// non-zero count; audio whose MD5 differs from a non-zero signature) fails instead of ending
// quietly. An ID3v1 tag (the last 128 bytes of the file, from "TAG") right after the last frame
// is not part of the stream; any other bytes after it are damage. Running out of memory,
// libFLAC's included, throws std::bad_alloc.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "lumoq/result.hpp"

namespace lumoq {

struct FlacInfo {
  std::uint32_t sample_rate = 0;
  std::uint16_t channels = 0;
  std::uint16_t bits_per_sample = 0;
  std::uint64_t total_samples = 0;  // per channel; 0 when the encoder did not know it
};

// Whether the decoded audio is held to STREAMINFO's MD5 signature. A caller that decodes the same
// file a second time beside a pass that checks it may skip the check there.
enum class Md5Check : bool { skip, verify };

class FlacDecoder {
 public:
  // Failure: a description of our own (a system I/O error text when the file cannot be opened).
  static Result<FlacDecoder> open(const std::string& path, Md5Check md5 = Md5Check::verify);

  FlacDecoder(FlacDecoder&&) noexcept;
  FlacDecoder& operator=(FlacDecoder&&) noexcept;
  ~FlacDecoder();

  const FlacInfo& info() const;
  // A capacity for the interleaved samples: STREAMINFO's count, capped by the file's length in
  // bytes so that a false count cannot ask for more memory than the file could plausibly hold.
  std::uint64_t samples_hint() const;
  // The next samples into `out`; the count delivered, 0 at the end, or a failure after which
  // nothing more is delivered.
  Result<std::size_t> read(std::span<std::int32_t> out);

  struct State;  // libFLAC holds a pointer to it, so it lives on the heap

 private:
  explicit FlacDecoder(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace lumoq

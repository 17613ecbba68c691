#pragma once
// fingerprint_samples for a signal that arrives in pieces, such as a file being decoded: the same
// words as for the whole signal at once, in memory that does not grow with the signal's length.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "lumoq/fingerprint.hpp"

namespace lumoq {

class FingerprintStream {
 public:
  // Any rate: one that gives no resampled signal (0, or below the upsampling bound) only counts
  // the samples and gives no words.
  explicit FingerprintStream(std::uint32_t rate);
  // The work split over at most `workers` threads (the caller's included) rather than one per
  // core; the words do not depend on how many.
  FingerprintStream(std::uint32_t rate, std::size_t workers);
  FingerprintStream(FingerprintStream&&) noexcept;
  FingerprintStream& operator=(FingerprintStream&&) noexcept;
  ~FingerprintStream();

  // The next mono samples, in order, in pieces of any size.
  void add(std::span<const float> samples);
  // fingerprint_samples of all the samples added, at the rate given.
  Fingerprint finish() &&;

  struct State;

 private:
  std::unique_ptr<State> state_;
};

// The threads a FingerprintStream uses by default: one per core the process may run on, at most
// eight.
std::size_t fingerprint_workers();

}  // namespace lumoq

#pragma once
// The windowed-sinc resampler fed its input in pieces. It holds only a window of the input:
// the samples that outputs still to come may read. Every output is computed by the same code as
// in resample_to_11025, from the same taps, so the outputs are those of the whole signal at once.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "parallel_for.hpp"
#include "resample_job.hpp"

namespace lumoq::detail {

class ResampleStream {
 public:
  // `rate` is not 0 and not 11025; the outputs of a piece are split over the pool's threads.
  ResampleStream(std::uint32_t rate, WorkerPool& pool);

  // Takes the next input samples and gives the outputs that every tap of which has now arrived
  // (often none: the input is gathered into large pieces first). The view lasts until the next
  // call. `with` runs in the same run of the pool as the outputs, or alone when no piece runs
  // (`fills_piece` tells beforehand).
  std::span<const std::int16_t> add(std::span<const float> samples, SharedParts with = {});
  // Whether adding `count` more samples makes the next piece run.
  bool fills_piece(std::size_t count) const;
  // The input has ended: the outputs from the next one up to `total` (the resampled length of
  // the whole input), taps past the end left out; `with` runs beside them.
  std::span<const std::int16_t> finish(std::uint64_t total, SharedParts with = {});

  // The count of outputs given so far.
  std::uint64_t produced() const { return next_; }

 private:
  // The first output that needs an input not yet in the window.
  std::size_t first_unready() const;
  std::span<const std::int16_t> run(std::size_t end, SharedParts with);
  void run_alone(SharedParts with);

  ResampleJob job_;  // filter and period; samples and outputs are set per run
  WorkerPool& pool_;
  std::size_t workers_;
  std::size_t cache_rows_;
  std::vector<float> window_;
  std::int64_t window_first_ = 0;  // the input index of window_[0]
  std::size_t next_ = 0;           // the next output index
  std::vector<std::int16_t> out_;
  // One weight cache and scratch row per part, kept from piece to piece, each made by the thread
  // that first runs the part, so that the workers take their fresh memory at once.
  struct PartState {
    PartState(const SincFilter& filter, std::size_t rows)
        : cache(filter, rows), scratch(static_cast<std::size_t>(2 * filter.k)) {}
    WeightCache cache;
    std::vector<double> scratch;
  };
  std::vector<std::unique_ptr<PartState>> parts_;
};

}  // namespace lumoq::detail

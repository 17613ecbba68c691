#include "resample_stream.hpp"

#include <algorithm>
#include <cmath>

#include "lumoq/fingerprint.hpp"
#include "parallel_for.hpp"

namespace lumoq::detail {
namespace {

// Input gathered before a piece is resampled: about 6 s at 44.1 kHz, a window of 1 MiB, small
// enough to stay in a core's cache and large enough that waking the pool's threads for it is
// worth their while.
constexpr std::size_t PIECE_INPUTS = std::size_t{1} << 18;
constexpr std::size_t WINDOW_ROOM = 2 * PIECE_INPUTS;
constexpr std::size_t OUTPUTS_PER_WORKER = 4096;
// The weight caches of all workers together hold at most twice one worker's share.
constexpr std::size_t CACHE_SHARES = 2;

}  // namespace

ResampleStream::ResampleStream(std::uint32_t rate, WorkerPool& pool)
    : job_(resample_job(rate)),
      pool_(pool),
      workers_(std::max<std::size_t>(pool.workers(), 1)),
      cache_rows_(std::max<std::size_t>(
          1, cache_rows(job_.filter) * CACHE_SHARES / std::max(workers_, CACHE_SHARES))) {
  // Room for a piece and the callers' next blocks, made once: a window that grew step by step
  // would be copied and mapped afresh at each step, which costs more than the whole piece.
  window_.reserve(WINDOW_ROOM);
}

bool ResampleStream::fills_piece(std::size_t count) const {
  return next_ < MAX_RESAMPLED_LENGTH && window_.size() + count >= PIECE_INPUTS;
}

std::span<const std::int16_t> ResampleStream::add(std::span<const float> samples,
                                                  SharedParts with) {
  // Past the longest signal that is analysed, no output is ever needed again.
  if (next_ < MAX_RESAMPLED_LENGTH) window_.insert(window_.end(), samples.begin(), samples.end());
  if (next_ >= MAX_RESAMPLED_LENGTH || window_.size() < PIECE_INPUTS) {
    run_alone(with);
    return {};
  }
  return run(first_unready(), with);
}

std::span<const std::int16_t> ResampleStream::finish(std::uint64_t total, SharedParts with) {
  const std::uint64_t end = std::min<std::uint64_t>(total, MAX_RESAMPLED_LENGTH);
  return run(static_cast<std::size_t>(std::max<std::uint64_t>(end, next_)), with);
}

void ResampleStream::run_alone(SharedParts with) {
  auto alone = [&](std::size_t part) { with.run(part); };
  parallel_parts(pool_, with.parts, alone);
}

// Output j reads the inputs up to floor(j / r) + K. The estimate from the window's end is close;
// the exact boundary comes from the same position() the outputs use.
std::size_t ResampleStream::first_unready() const {
  const std::int64_t end = window_first_ + static_cast<std::int64_t>(window_.size());
  const auto ready = [&](std::size_t j) {
    return position(job_.filter, j).b + job_.filter.k < end;
  };
  const double estimate = std::floor(static_cast<double>(end - job_.filter.k) * job_.filter.r);
  std::size_t j =
      estimate > static_cast<double>(next_) ? static_cast<std::size_t>(estimate) : next_;
  while (j > next_ && !ready(j - 1)) --j;
  while (ready(j)) ++j;
  return std::min<std::size_t>(j, MAX_RESAMPLED_LENGTH);
}

std::span<const std::int16_t> ResampleStream::run(std::size_t end, SharedParts with) {
  if (end <= next_) {
    run_alone(with);
    return {};
  }
  const std::size_t count = end - next_;
  out_.resize(count);
  ResampleJob job = job_;
  job.samples = window_;
  job.first = window_first_;
  job.out = out_;
  job.out_first = next_;
  const std::size_t parts = std::min(workers_, count / OUTPUTS_PER_WORKER + 1);
  if (parts_.size() < parts) parts_.resize(parts);
  // Every part but the last holds whole blocks of the resampler's layout.
  const std::size_t grain = std::max<std::size_t>(block_outputs(job_), 1);
  const auto bound = [&](std::size_t part) {
    return part == parts ? count : part_begin(count / grain, parts, part) * grain;
  };
  auto body = [&](std::size_t part) {
    if (part < parts) {
      const std::size_t begin = next_ + bound(part);
      const std::size_t stop = next_ + bound(part + 1);
      std::unique_ptr<PartState>& state = parts_[part];
      if (!state) state = std::make_unique<PartState>(job_.filter, cache_rows_);
      resample_range(job, state->cache, state->scratch.data(), begin, stop);
    }
    with.run(part);
  };
  parallel_parts(pool_, std::max(parts, with.parts), body);
  next_ = end;
  // Keep the inputs from the lowest tap of the next output on.
  const std::int64_t keep =
      std::clamp<std::int64_t>(position(job_.filter, next_).b - job_.filter.k + 1, window_first_,
                               window_first_ + static_cast<std::int64_t>(window_.size()));
  window_.erase(window_.begin(), window_.begin() + (keep - window_first_));
  window_first_ = keep;
  return out_;
}

}  // namespace lumoq::detail

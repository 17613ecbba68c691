// resample_to_11025: the fast path at 11025 Hz and the windowed-sinc resampler for other rates.
//
// Every output is the filter's definition evaluated exactly: the same weights (cached per
// fractional position, see resample_weights.hpp), the same used taps, and acc and wsum summed
// tap by tap in ascending order. Speed comes from three things that keep those orders: weights
// are evaluated once per distinct fraction; several outputs are summed side by side, each with
// its own accumulator (sixteen in the block layout of resample_blocks.cpp for rates with a short
// period, four in the loop here for the rest); and the outputs are split over the workers.
// Outputs near the ends, where taps fall outside the signal, sum their weights over the taps they
// use.

#include "resample.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numeric>

#include "lumoq/fingerprint.hpp"
#include "parallel_for.hpp"
#include "resample_job.hpp"

namespace lumoq {
namespace detail {
namespace {

constexpr std::size_t BATCH = 4;
// Fewer outputs per worker than this are not worth a thread.
constexpr std::size_t OUTPUTS_PER_WORKER = 16384;

std::vector<std::int16_t> convert_only(std::span<const float> samples) {
  std::vector<std::int16_t> out(samples.size());
  convert_samples(samples, out);
  return out;
}

// An output whose used taps all lie inside the window; `at` is the window index of its base b.
struct Pending {
  std::size_t j;
  std::int64_t at;
  TapRow row;
};

// acc = acc + weight × sample over taps [from, to) of one output, in order.
double sum_taps(double acc, const Pending& p, const float* samples, std::int64_t from,
                std::int64_t to) {
  for (std::int64_t d = from; d < to; ++d) {
    acc = acc + p.row.weights[d - p.row.first] * static_cast<double>(samples[p.at + d]);
  }
  return acc;
}

// Four interior outputs side by side: the taps all four use run in one loop with four
// independent accumulators; the few taps only some use are summed before and after it, so each
// output still adds its taps in ascending order. Every row holds the tap d = 0 (|x| = c × f is
// below 16), so the common run [lo, hi) is never empty.
void run_batch(const std::array<Pending, BATCH>& batch, const ResampleJob& job) {
  const float* const samples = job.samples.data();
  std::int64_t lo = std::numeric_limits<std::int64_t>::min();
  std::int64_t hi = std::numeric_limits<std::int64_t>::max();
  for (const Pending& p : batch) {
    lo = std::max(lo, p.row.first);
    hi = std::min(hi, p.row.first + static_cast<std::int64_t>(p.row.taps));
  }
  std::array<double, BATCH> acc{};
  for (std::size_t i = 0; i < BATCH; ++i)
    acc[i] = sum_taps(0.0, batch[i], samples, batch[i].row.first, lo);
  const double* w0 = batch[0].row.weights + (lo - batch[0].row.first);
  const double* w1 = batch[1].row.weights + (lo - batch[1].row.first);
  const double* w2 = batch[2].row.weights + (lo - batch[2].row.first);
  const double* w3 = batch[3].row.weights + (lo - batch[3].row.first);
  const float* s0 = samples + batch[0].at + lo;
  const float* s1 = samples + batch[1].at + lo;
  const float* s2 = samples + batch[2].at + lo;
  const float* s3 = samples + batch[3].at + lo;
  double a0 = acc[0], a1 = acc[1], a2 = acc[2], a3 = acc[3];
  const auto common = static_cast<std::size_t>(hi - lo);
  for (std::size_t k = 0; k < common; ++k) {
    a0 = a0 + w0[k] * static_cast<double>(s0[k]);
    a1 = a1 + w1[k] * static_cast<double>(s1[k]);
    a2 = a2 + w2[k] * static_cast<double>(s2[k]);
    a3 = a3 + w3[k] * static_cast<double>(s3[k]);
  }
  acc = {a0, a1, a2, a3};
  for (std::size_t i = 0; i < BATCH; ++i) {
    const Pending& p = batch[i];
    acc[i] = sum_taps(acc[i], p, samples, hi, p.row.first + static_cast<std::int64_t>(p.row.taps));
    job.put(p.j, finish(acc[i], p.row.wsum));
  }
}

}  // namespace

void resample_range(const ResampleJob& job, WeightCache& cache, double* scratch, std::size_t begin,
                    std::size_t end) {
  std::array<Pending, BATCH> batch{};
  std::size_t pending = 0;
  for (std::size_t j = resample_blocks(job, cache, scratch, begin, end); j < end; ++j) {
    const auto [b, f] = position(job.filter, j);
    TapRow row{};
    if (!cache.find(f, row)) row = evaluate_row(job.filter, f, scratch);
    const std::int64_t low = b + row.first;
    const bool inside = job.holds(low) && job.holds(low + static_cast<std::int64_t>(row.taps) - 1);
    if (!inside || row.weights == scratch) {
      job.put(j, output_at(job, row, b));
      continue;
    }
    batch[pending++] = {j, b - job.first, row};
    if (pending == BATCH) {
      run_batch(batch, job);
      pending = 0;
    }
  }
  for (std::size_t i = 0; i < pending; ++i) {
    job.put(batch[i].j, output_at(job, batch[i].row, batch[i].at + job.first));
  }
}

void convert_samples(std::span<const float> samples, std::span<std::int16_t> out) {
  for (std::size_t i = 0; i < samples.size(); ++i) {
    out[i] = to_int16(static_cast<double>(samples[i]) * FULL_SCALE);
  }
}

std::int16_t output_at(const ResampleJob& job, const TapRow& row, std::int64_t b) {
  double acc = 0.0;
  double wsum = 0.0;
  for (std::size_t i = 0; i < row.taps; ++i) {
    const std::int64_t w = b + row.first + static_cast<std::int64_t>(i);
    if (!job.holds(w)) continue;
    acc = acc + row.weights[i] * job.sample(w);
    wsum = wsum + row.weights[i];
  }
  return finish(acc, wsum);
}

std::int16_t single_output(const ResampleJob& job, WeightCache& cache, double* scratch,
                           std::size_t j) {
  const auto [b, f] = position(job.filter, j);
  TapRow row{};
  if (!cache.find(f, row)) row = evaluate_row(job.filter, f, scratch);
  return output_at(job, row, b);
}

ResampleJob resample_job(std::uint32_t rate) {
  const std::uint32_t common = std::gcd(rate, TARGET_RATE);
  return ResampleJob{{}, 0, sinc_filter(rate), {}, 0, rate / common, TARGET_RATE / common};
}

std::vector<std::int16_t> resample_to_11025(std::span<const float> samples, std::uint32_t rate,
                                            std::size_t workers) {
  if (!within_resampling_limits(samples.size(), rate)) return {};
  if (rate == TARGET_RATE) return convert_only(samples);
  std::vector<std::int16_t> out(static_cast<std::size_t>(resampled_length(samples.size(), rate)));
  ResampleJob job = resample_job(rate);
  job.samples = samples;
  job.out = out;
  auto body = [&job](std::size_t begin, std::size_t end) {
    WeightCache cache(job.filter, cache_rows(job.filter));
    std::vector<double> scratch(static_cast<std::size_t>(2 * job.filter.k));
    resample_range(job, cache, scratch.data(), begin, end);
  };
  parallel_for(out.size(), std::min(workers, out.size() / OUTPUTS_PER_WORKER + 1), body);
  return out;
}

}  // namespace detail

std::uint64_t resampled_length(std::size_t count, std::uint32_t rate) {
  if (count == 0) return 0;
  if (rate == 0) return std::numeric_limits<std::uint64_t>::max();
  const double r = 11025.0 / static_cast<double>(rate);
  const double product = std::floor(r * static_cast<double>(count));
  if (!(product < 18446744073709551616.0)) return std::numeric_limits<std::uint64_t>::max();
  return static_cast<std::uint64_t>(product);
}

bool within_resampling_limits(std::size_t count, std::uint32_t rate) {
  const std::uint64_t n = resampled_length(count, rate);
  if (n == 0 || n >= MAX_RESAMPLED_LENGTH) return false;
  return 11025.0 / static_cast<double>(rate) <= MAX_UPSAMPLING;
}

std::vector<std::int16_t> resample_to_11025(std::span<const float> samples, std::uint32_t rate) {
  return detail::resample_to_11025(samples, rate, detail::default_workers());
}

}  // namespace lumoq

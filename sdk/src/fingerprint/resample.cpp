// resample_to_11025: the fast path at 11025 Hz and the windowed-sinc resampler for other rates.

#include "resample.hpp"

#include <cmath>
#include <limits>

#include "lumoq/fingerprint.hpp"
#include "parallel_for.hpp"
#include "sample_convert.hpp"

namespace lumoq {
namespace detail {
namespace {

std::vector<std::int16_t> convert_only(std::span<const float> samples) {
  std::vector<std::int16_t> out(samples.size());
  for (std::size_t i = 0; i < samples.size(); ++i) {
    out[i] = to_int16(static_cast<double>(samples[i]) * FULL_SCALE);
  }
  return out;
}

// One output sample straight from its definition: every tap's weight evaluated on the spot.
std::int16_t output_sample(std::span<const float> samples, const SincFilter& filter,
                           std::size_t j) {
  const auto count = static_cast<std::int64_t>(samples.size());
  const double t = static_cast<double>(j) / filter.r;
  const auto b = static_cast<std::int64_t>(std::floor(t));
  double acc = 0.0;
  double wsum = 0.0;
  for (std::int64_t w = b - filter.k + 1; w <= b + filter.k; ++w) {
    if (w < 0 || w >= count) continue;
    double weight = 0.0;
    if (!tap_weight(filter.c * (static_cast<double>(w) - t), weight)) continue;
    acc = acc + weight * static_cast<double>(samples[static_cast<std::size_t>(w)]);
    wsum = wsum + weight;
  }
  if (!(std::fabs(wsum) > GUARD)) return 0;
  return to_int16((acc / wsum) * FULL_SCALE);
}

}  // namespace

std::vector<std::int16_t> resample_to_11025(std::span<const float> samples, std::uint32_t rate,
                                            std::size_t workers) {
  const std::uint64_t n = resampled_length(samples.size(), rate);
  if (n == 0 || n >= MAX_RESAMPLED_LENGTH) return {};
  if (rate == TARGET_RATE) return convert_only(samples);
  const SincFilter filter = sinc_filter(rate);
  std::vector<std::int16_t> out(static_cast<std::size_t>(n));
  auto body = [&](std::size_t begin, std::size_t end) {
    for (std::size_t j = begin; j < end; ++j) out[j] = output_sample(samples, filter, j);
  };
  parallel_for(out.size(), workers, body);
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

std::vector<std::int16_t> resample_to_11025(std::span<const float> samples, std::uint32_t rate) {
  return detail::resample_to_11025(samples, rate, detail::default_workers());
}

}  // namespace lumoq

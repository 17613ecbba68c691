// fingerprint_samples: the whole signal resampled at once, then its frames (frame_stream.cpp).

#include "engine.hpp"

#include "frame_stream.hpp"
#include "parallel_for.hpp"
#include "resample.hpp"

namespace lumoq {
namespace detail {

Fingerprint fingerprint_signal(std::span<const std::int16_t> signal, std::size_t workers) {
  // Too short for one frame: no table is built and no FFT planned.
  if (signal.size() < FRAME_SIZE) return {};
  WorkerPool pool(workers);
  FrameStream frames(pool);
  frames.add(signal);
  return std::move(frames).finish();
}

Fingerprint fingerprint_samples(std::span<const float> samples, std::uint32_t rate,
                                std::size_t workers) {
  const std::vector<std::int16_t> signal = resample_to_11025(samples, rate, workers);
  return fingerprint_signal(signal, workers);
}

}  // namespace detail

Fingerprint fingerprint_samples(std::span<const float> samples, std::uint32_t rate) {
  return detail::fingerprint_samples(samples, rate, detail::default_workers());
}

}  // namespace lumoq

// FingerprintStream: the fast path or the streaming resampler, then the frame stream. Words found
// while a signal is still arriving are dropped at the end when the whole signal turns out to be
// outside the resampling limits, as fingerprint_samples would then give none.

#include "lumoq/fingerprint_stream.hpp"

#include <optional>
#include <vector>

#include "frame_stream.hpp"
#include "parallel_for.hpp"
#include "resample_job.hpp"
#include "resample_stream.hpp"

namespace lumoq {

namespace {

// Samples at 11025 Hz gathered before their frames are analysed (about 6 s): small enough to
// stay in the cache, large enough for the pool.
constexpr std::size_t FAST_PIECE = std::size_t{1} << 16;

bool resamples_at_all(std::uint32_t rate) {
  return rate != 0 && 11025.0 / static_cast<double>(rate) <= MAX_UPSAMPLING;
}

}  // namespace

struct FingerprintStream::State {
  State(std::uint32_t r, std::size_t workers) : rate(r), pool(workers) {
    if (!resamples_at_all(rate)) return;
    frames.emplace(pool);
    if (rate != TARGET_RATE) resampler.emplace(rate, pool);
  }

  void add(std::span<const float> samples);
  void resample(std::span<const float> samples);
  void flush_fast();
  Fingerprint finish();

  std::uint32_t rate;
  std::uint64_t count = 0;  // samples added
  bool given_up = false;    // no words can come: the signal is past the longest analysed
  detail::WorkerPool pool;  // the threads of both stages, made once for the whole signal
  std::optional<detail::ResampleStream> resampler;
  std::optional<detail::FrameStream> frames;
  std::vector<std::int16_t> fast;  // converted samples of the fast path, not yet analysed
};

void FingerprintStream::State::add(std::span<const float> samples) {
  count += samples.size();
  if (!frames || given_up) return;
  if (resampler) {
    resample(samples);
    given_up = resampler->produced() >= MAX_RESAMPLED_LENGTH;
  } else {
    const std::size_t start = fast.size();
    fast.resize(start + samples.size());
    detail::convert_samples(samples, std::span(fast).subspan(start));
    if (fast.size() >= FAST_PIECE) flush_fast();
    given_up = count >= MAX_RESAMPLED_LENGTH;
  }
  if (given_up) {
    resampler.reset();
    frames.reset();
    fast = {};
  }
}

// A piece of the resampler runs together with the frames of the outputs before it, one run of
// the pool for both; its own outputs wait for the next piece. The frames and their order are
// those of the outputs analysed as they come.
void FingerprintStream::State::resample(std::span<const float> samples) {
  if (!resampler->fills_piece(samples.size())) {
    resampler->add(samples);
    return;
  }
  const detail::SharedParts rows = frames->batch();
  const auto outputs = resampler->add(samples, rows);
  frames->fold_batch();
  frames->held(outputs);
}

void FingerprintStream::State::flush_fast() {
  frames->add(fast);
  fast.clear();
}

Fingerprint FingerprintStream::State::finish() {
  if (!frames || given_up || !within_resampling_limits(count, rate)) return {};
  if (resampler) {
    const detail::SharedParts rows = frames->batch();
    const auto outputs = resampler->finish(resampled_length(count, rate), rows);
    frames->fold_batch();
    frames->add(outputs);
  } else {
    flush_fast();
  }
  return std::move(*frames).finish();
}

FingerprintStream::FingerprintStream(std::uint32_t rate)
    : FingerprintStream(rate, fingerprint_workers()) {}
FingerprintStream::FingerprintStream(std::uint32_t rate, std::size_t workers)
    : state_(std::make_unique<State>(rate, workers)) {}
FingerprintStream::FingerprintStream(FingerprintStream&&) noexcept = default;
FingerprintStream& FingerprintStream::operator=(FingerprintStream&&) noexcept = default;
FingerprintStream::~FingerprintStream() = default;

void FingerprintStream::add(std::span<const float> samples) { state_->add(samples); }

Fingerprint FingerprintStream::finish() && { return state_->finish(); }

std::size_t fingerprint_workers() { return detail::default_workers(); }

}  // namespace lumoq

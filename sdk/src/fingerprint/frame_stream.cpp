/*
 * Turns the 11025 Hz 16-bit signal, fed in pieces, into words. Each whole frame (FRAME_SIZE
 * samples, HOP_SIZE apart) is windowed, transformed by the shared FrameFft in one part's aligned
 * buffers and reduced to a chroma row. Rows then fold, strictly in frame order, into a short
 * history that is smoothed and normalised, and into a running integral image; once sixteen image
 * rows exist, every new one adds a word. pending_ keeps the samples from the next frame's start,
 * so a frame split over two pieces is analysed once it is complete. add does all of this at once;
 * held, batch and fold_batch leave running the parts to the caller.
 */
#include "frame_stream.hpp"

#include <algorithm>
#include <cmath>
#include <complex>
#include <memory>

#include "engine.hpp"
#include "parallel_for.hpp"

namespace lumoq::detail {
namespace {

// smoothed_row reads the five newest rows, so no image row is made before the fifth; history_ is
// trimmed to KEPT_HISTORY afterwards.
constexpr std::size_t SMOOTHED_ROWS = 5;
constexpr std::size_t KEPT_HISTORY = 8;
constexpr std::size_t STEP_ROWS = 16;
// Row off - 1 of a step is read as well as its 16 rows.
constexpr std::size_t KEPT_IMAGE_ROWS = STEP_ROWS + 1;
// A smoothed row shorter than this becomes all zeros rather than being scaled up.
constexpr double NORM_FLOOR = 0.01;
// Fewer frames per worker than this are not worth a thread.
constexpr std::size_t FRAMES_PER_WORKER = 4;

// The whole frames in `samples` samples from a frame's start.
std::size_t frames_in(std::size_t samples) {
  // Exactly FRAME_SIZE samples give one frame and each further HOP_SIZE samples one more; the
  // early zero also keeps the unsigned subtraction from wrapping.
  return samples < FRAME_SIZE ? 0 : (samples - FRAME_SIZE) / HOP_SIZE + 1;
}

ChromaRow chroma_row(std::span<const std::complex<double>> bins,
                     std::span<const std::uint8_t> bands) {
  ChromaRow row{};
  // Only bins FIRST_BIN to LAST_BIN inclusive count, each adding its power |X|² to the band
  // bands[j] maps it to, so bands needs at least LAST_BIN + 1 entries, each below CHROMA_BANDS.
  for (std::size_t j = FIRST_BIN; j <= LAST_BIN; ++j) {
    const double re = bins[j].real();
    const double im = bins[j].imag();
    row[bands[j]] = row[bands[j]] + (re * re + im * im);
  }
  return row;
}

// The five newest rows smoothed (oldest first), normalised to unit length.
ChromaRow smoothed_row(const std::deque<ChromaRow>& history) {
  // Needs at least five rows; fold only calls this once it has them. The weights are 0.25, 0.75,
  // 1, 0.75, 0.25, oldest first, added in that fixed order.
  const std::size_t last = history.size() - 1;
  const ChromaRow& h0 = history[last];
  const ChromaRow& h1 = history[last - 1];
  const ChromaRow& h2 = history[last - 2];
  const ChromaRow& h3 = history[last - 3];
  const ChromaRow& h4 = history[last - 4];
  ChromaRow filtered{};
  for (std::size_t c = 0; c < CHROMA_BANDS; ++c) {
    filtered[c] = 0.0 + 0.25 * h4[c];
    filtered[c] = filtered[c] + 0.75 * h3[c];
    filtered[c] = filtered[c] + h2[c];
    filtered[c] = filtered[c] + 0.75 * h1[c];
    filtered[c] = filtered[c] + 0.25 * h0[c];
  }
  double squares = 0.0;
  for (std::size_t c = 0; c < CHROMA_BANDS; ++c) squares = squares + filtered[c] * filtered[c];
  const double norm = std::sqrt(squares);
  ChromaRow normalised{};
  if (norm < NORM_FLOOR) return normalised;
  for (std::size_t c = 0; c < CHROMA_BANDS; ++c) normalised[c] = filtered[c] / norm;
  return normalised;
}

// Prefix sums over the bands of the new row, plus the previous image row, so p[c] sums bands 0 to
// c over every row so far: {0.6, 0.8, 0, …} with no earlier row gives {0.6, 1.4, 1.4, …}.
ImageRow integral_row(const ChromaRow& normalised, const std::vector<ImageRow>& image) {
  ImageRow p{};
  p[0] = 0.0 + normalised[0];
  for (std::size_t c = 1; c < CHROMA_BANDS; ++c) p[c] = p[c - 1] + normalised[c];
  if (image.empty()) return p;
  const ImageRow& last = image.back();
  for (std::size_t c = 0; c < CHROMA_BANDS; ++c) p[c] = p[c] + last[c];
  return p;
}

}  // namespace

// The slack of FRAME_ALIGNMENT bytes covers the largest shift to an aligned start, so std::align
// here finds room for both frames; first_ points into storage_, which is why copying and
// assignment are deleted.
FrameStream::FrameBuffers::FrameBuffers()
    : storage_(2 * FRAME_SIZE + FRAME_ALIGNMENT / sizeof(std::complex<double>)) {
  void* start = storage_.data();
  std::size_t room = storage_.size() * sizeof(std::complex<double>);
  first_ = static_cast<std::complex<double>*>(
      std::align(FRAME_ALIGNMENT, 2 * FRAME_SIZE * sizeof(std::complex<double>), start, room));
}

FrameStream::FrameStream(WorkerPool& pool)
    : pool_(pool), window_(frame_window()), bands_(band_map()) {}

void FrameStream::add(std::span<const std::int16_t> samples) {
  // Without a plan (no memory for it) there are no words, whatever comes.
  if (!fft_.ready()) return;
  // With nothing pending, the caller's span is analysed in place and only its unused tail is
  // copied.
  if (pending_.empty()) {
    const std::size_t used = analyse(samples);
    // used is frames × HOP_SIZE, never more than the piece, so the kept tail starts at the next
    // frame's start.
    pending_.assign(samples.begin() + static_cast<std::ptrdiff_t>(used), samples.end());
    return;
  }
  pending_.insert(pending_.end(), samples.begin(), samples.end());
  const std::size_t used = analyse(pending_);
  pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(used));
}

void FrameStream::held(std::span<const std::int16_t> samples) {
  pending_.insert(pending_.end(), samples.begin(), samples.end());
}

// Counts are reset first so that fold_batch does nothing after an empty batch. The task points at
// this stream and reads pending_, which must therefore stay unchanged until fold_batch.
SharedParts FrameStream::batch() {
  batch_frames_ = 0;
  batch_parts_ = 0;
  if (!fft_.ready() || pending_.size() < FRAME_SIZE) return {};
  batch_frames_ = frames_in(pending_.size());
  batch_parts_ = prepare_rows(batch_frames_);
  return {batch_parts_,
          [](void* stream, std::size_t part) {
            auto& self = *static_cast<FrameStream*>(stream);
            self.rows_part(self.pending_, self.batch_frames_, self.batch_parts_, part);
          },
          this};
}

void FrameStream::fold_batch() {
  if (batch_frames_ == 0) return;
  // Rows are folded in frame order, as add does, so both paths give the same words.
  for (const ChromaRow& row : rows_) fold(row);
  pending_.erase(pending_.begin(),
                 pending_.begin() + static_cast<std::ptrdiff_t>(batch_frames_ * HOP_SIZE));
  batch_frames_ = 0;
}

// The words are moved out, so the stream is of no further use afterwards.
Fingerprint FrameStream::finish() && { return std::move(words_); }

std::size_t FrameStream::analyse(std::span<const std::int16_t> samples) {
  if (samples.size() < FRAME_SIZE) return 0;
  const std::size_t frames = frames_in(samples.size());
  compute_rows(samples, frames);
  for (const ChromaRow& row : rows_) fold(row);
  return frames * HOP_SIZE;
}

// Frames are independent, so they are split over the workers, each with its own frame buffers
// (kept from piece to piece); the plan is shared (its transform is thread-safe).
void FrameStream::compute_rows(std::span<const std::int16_t> samples, std::size_t frames) {
  const std::size_t parts = prepare_rows(frames);
  auto body = [&](std::size_t part) { rows_part(samples, frames, parts, part); };
  parallel_parts(pool_, parts, body);
}

std::size_t FrameStream::prepare_rows(std::size_t frames) {
  rows_.resize(frames);
  // Four frames per worker, at least one part: 10 frames and 8 workers give min(8, 10 / 4 + 1) = 3
  // parts. buffers_ only grows, so its buffers are reused by later pieces; ensure_room may throw
  // std::bad_alloc before any transform runs.
  const std::size_t parts = std::min(pool_.workers(), frames / FRAMES_PER_WORKER + 1);
  if (buffers_.size() < parts) buffers_.resize(parts);
  fft_.ensure_room(parts);
  return parts;
}

void FrameStream::rows_part(std::span<const std::int16_t> samples, std::size_t frames,
                            std::size_t parts, std::size_t part) {
  // part_begin splits 10 frames into 3 parts at 0, 4, 7 and 10.
  const std::size_t begin = part_begin(frames, parts, part);
  const std::size_t end = part_begin(frames, parts, part + 1);
  // Each part touches only its own buffers_ slot and its own rows_ entries, both sized in
  // prepare_rows, so parts share nothing they write.
  std::unique_ptr<FrameBuffers>& buffers = buffers_[part];
  if (!buffers) buffers = std::make_unique<FrameBuffers>();
  const FftFrame input = buffers->input();
  const FftFrame output = buffers->output();
  for (std::size_t k = begin; k < end; ++k) {
    const std::size_t start = k * HOP_SIZE;
    for (std::size_t i = 0; i < FRAME_SIZE; ++i) {
      // frames_in keeps start + i inside samples for every frame counted.
      input[i] = {window_[i] * static_cast<double>(samples[start + i]), 0.0};
    }
    fft_.transform(input, output);
    rows_[k] = chroma_row(output, bands_);
  }
}

void FrameStream::fold(const ChromaRow& row) {
  history_.push_back(row);
  if (history_.size() >= SMOOTHED_ROWS) {
    const ImageRow next = integral_row(smoothed_row(history_), image_);
    // Dropping the oldest row keeps the 17 newest; the sums stay right because each row already
    // holds everything before it.
    if (image_.size() == KEPT_IMAGE_ROWS) image_.erase(image_.begin());
    image_.push_back(next);
    ++image_rows_;
    // With 17 rows kept, rows 1 to 16 of the kept ones are the step's and row 0 is the one before
    // them, as in the whole image: the sums read are the same values.
    if (image_rows_ >= STEP_ROWS) words_.push_back(image_word(image_, image_.size()));
  }
  // Trimmed only after the smoothed row has been read.
  if (history_.size() > KEPT_HISTORY) history_.pop_front();
}

}  // namespace lumoq::detail

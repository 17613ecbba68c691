#pragma once
// The engine after resampling, fed the 11025 Hz signal in pieces of any size: frames, chroma rows,
// smoothing, the integral image and one word per step. Only the samples of frames still to come
// and the newest rows are held, so a signal of any length costs the same memory; the words are
// those of the whole signal at once.

#include <array>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <span>
#include <vector>

#include "frame_fft.hpp"
#include "lumoq/fingerprint.hpp"
#include "lumoq/fingerprint_classifiers.hpp"
#include "parallel_for.hpp"

namespace lumoq::detail {

using ChromaRow = std::array<double, CHROMA_BANDS>;

class FrameStream {
 public:
  // The frames of one piece are split over the pool's threads; the words do not depend on how.
  explicit FrameStream(WorkerPool& pool);

  // The next samples of the signal.
  void add(std::span<const std::int16_t> samples);

  // The same in steps, so that the frames' transforms can share a run of the pool with other
  // work: `held` keeps samples for later; `batch` gives the frames of the samples held so far as
  // parts for the caller to run, and `fold_batch` takes their rows once they have run. Nothing
  // else may be called between the two.
  void held(std::span<const std::int16_t> samples);
  SharedParts batch();
  void fold_batch();
  // The words; a tail of fewer samples than a frame after the last frame is never analysed.
  Fingerprint finish() &&;

 private:
  // Analyses every whole frame of `samples`, which begins at the next frame's start; returns the
  // count of samples before the start of the first frame it could not take.
  std::size_t analyse(std::span<const std::int16_t> samples);
  void compute_rows(std::span<const std::int16_t> samples, std::size_t frames);
  // The rows of `frames` frames of `samples` as parts, to be run by the caller.
  std::size_t prepare_rows(std::size_t frames);
  void rows_part(std::span<const std::int16_t> samples, std::size_t frames, std::size_t parts,
                 std::size_t part);
  void fold(const ChromaRow& row);

  // One part's frame buffers: the windowed frame and its transform, both aligned for the FFT.
  class FrameBuffers {
   public:
    FrameBuffers();
    FrameBuffers(const FrameBuffers&) = delete;
    FrameBuffers& operator=(const FrameBuffers&) = delete;
    FrameBuffers& operator=(FrameBuffers&&) = delete;
    FftFrame input() { return FftFrame(first_, FRAME_SIZE); }
    FftFrame output() { return FftFrame(first_ + FRAME_SIZE, FRAME_SIZE); }

   private:
    std::vector<std::complex<double>> storage_;
    std::complex<double>* first_;
  };

  WorkerPool& pool_;
  std::vector<double> window_;
  std::vector<std::uint8_t> bands_;
  FrameFft fft_;
  std::vector<std::int16_t> pending_;  // samples from the next frame's start on
  std::vector<ChromaRow> rows_;        // the chroma rows of one piece's frames
  // One pair per part, made by the thread that first runs the part: a fresh page costs its first
  // touch, and so the workers pay for their own at once rather than this thread for all of them.
  std::vector<std::unique_ptr<FrameBuffers>> buffers_;
  std::deque<ChromaRow> history_;
  // The newest rows of the integral image: only the 17 newest are ever read, and the sums stay
  // cumulative from the first row.
  std::vector<ImageRow> image_;
  std::size_t image_rows_ = 0;    // rows made so far
  std::size_t batch_frames_ = 0;  // frames of pending_ in the open batch
  std::size_t batch_parts_ = 0;
  Fingerprint words_;
};

}  // namespace lumoq::detail

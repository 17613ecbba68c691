// fingerprint_samples: frames of the 11025 Hz signal, chroma rows, smoothing, the integral
// image and one word per step.

#include "engine.hpp"

#include <cmath>
#include <complex>
#include <deque>

#include "frame_fft.hpp"
#include "parallel_for.hpp"
#include "resample.hpp"

namespace lumoq {
namespace detail {
namespace {

using ChromaRow = std::array<double, CHROMA_BANDS>;

constexpr std::size_t SMOOTHED_ROWS = 5;
constexpr std::size_t KEPT_HISTORY = 8;
constexpr std::size_t STEP_ROWS = 16;
constexpr double NORM_FLOOR = 0.01;
// Fewer frames per worker than this are not worth a thread.
constexpr std::size_t FRAMES_PER_WORKER = 64;

ChromaRow chroma_row(std::span<const std::complex<double>> bins,
                     std::span<const std::uint8_t> bands) {
  ChromaRow row{};
  for (std::size_t j = FIRST_BIN; j <= LAST_BIN; ++j) {
    const double re = bins[j].real();
    const double im = bins[j].imag();
    row[bands[j]] = row[bands[j]] + (re * re + im * im);
  }
  return row;
}

// The five newest rows smoothed (oldest first), normalised to unit length.
ChromaRow smoothed_row(const std::deque<ChromaRow>& history) {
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

ImageRow integral_row(const ChromaRow& normalised, const std::vector<ImageRow>& image) {
  ImageRow p{};
  p[0] = 0.0 + normalised[0];
  for (std::size_t c = 1; c < CHROMA_BANDS; ++c) p[c] = p[c - 1] + normalised[c];
  if (image.empty()) return p;
  const ImageRow& last = image.back();
  for (std::size_t c = 0; c < CHROMA_BANDS; ++c) p[c] = p[c] + last[c];
  return p;
}

// The chroma row of every frame. Frames are independent, so they are split over the workers,
// each with its own frame buffer; the plan is shared (its transform is thread-safe).
std::vector<ChromaRow> chroma_rows(std::span<const std::int16_t> signal, std::size_t workers) {
  const std::size_t frames = (signal.size() - FRAME_SIZE) / HOP_SIZE + 1;
  std::vector<ChromaRow> rows(frames);
  const std::vector<double> window = frame_window();
  const std::vector<std::uint8_t> bands = band_map();
  const FrameFft fft;
  if (!fft.ready()) return {};
  auto body = [&](std::size_t begin, std::size_t end) {
    std::vector<std::complex<double>> frame(FRAME_SIZE);
    for (std::size_t k = begin; k < end; ++k) {
      const std::size_t start = k * HOP_SIZE;
      for (std::size_t i = 0; i < FRAME_SIZE; ++i) {
        frame[i] = {window[i] * static_cast<double>(signal[start + i]), 0.0};
      }
      fft.transform(FftFrame(frame.data(), FRAME_SIZE));
      rows[k] = chroma_row(frame, bands);
    }
  };
  parallel_for(frames, std::min(workers, frames / FRAMES_PER_WORKER + 1), body);
  return rows;
}

}  // namespace

Fingerprint fingerprint_signal(std::span<const std::int16_t> signal, std::size_t workers) {
  Fingerprint words;
  if (signal.size() < FRAME_SIZE) return words;
  std::deque<ChromaRow> history;
  std::vector<ImageRow> image;
  for (const ChromaRow& row : chroma_rows(signal, workers)) {
    history.push_back(row);
    if (history.size() >= SMOOTHED_ROWS) {
      image.push_back(integral_row(smoothed_row(history), image));
      if (image.size() >= STEP_ROWS) words.push_back(image_word(image, image.size()));
    }
    if (history.size() > KEPT_HISTORY) history.pop_front();
  }
  return words;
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

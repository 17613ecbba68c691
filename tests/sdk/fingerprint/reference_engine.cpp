/*
 * Reference fingerprinting, step by step, for the tests to check against. Samples are resampled to
 * 11025 Hz 16-bit with a windowed sinc. The signal is cut into 4096-sample Hamming-windowed frames
 * every 1365 samples and transformed by FFTW or the radix-2 FFT. Bin powers for bins 10 to 1307
 * are summed into 12 bands. Each band row is smoothed over five frames, normalised, and
 * accumulated into an integral image. From the sixteenth image row on, each row yields one word
 * from the 16 classifiers.
 */
#include "reference_engine.hpp"

#include <fftw3.h>

#include <array>
#include <cmath>
#include <complex>
#include <deque>
#include <limits>

#include "fft_radix2.hpp"
#include "lumoq/fingerprint_classifiers.hpp"

namespace lumoq::testing {
namespace {

constexpr double PI = 3.141592653589793;

// Rounds to nearest and clamps to the 16-bit range. NaN passes both clamps unchanged and is turned
// into 0.
std::int16_t convert(double v) {
  double r = std::round(v);
  if (r < -32768.0) r = -32768.0;
  if (r > 32767.0) r = 32767.0;
  if (std::isnan(r)) r = 0.0;
  return static_cast<std::int16_t>(r);
}

using Row = std::array<double, 12>;

// Sum over rows [r1,r2) and bands [c1,c2) from an inclusive prefix image. `at` shifts by one so
// that row or band 0 reads 0. The parentheses fix the order of the floating-point additions.
double box(const std::vector<Row>& image, std::size_t r1, std::size_t c1, std::size_t r2,
           std::size_t c2) {
  if (r1 == r2 || c1 == c2) return 0.0;
  auto at = [&](std::size_t r, std::size_t c) {
    return r == 0 || c == 0 ? 0.0 : image[r - 1][c - 1];
  };
  return ((at(r2, c2) - at(r1, c2)) - at(r2, c1)) + at(r1, c1);
}

std::uint32_t word_of(const std::vector<Row>& image) {
  // Reads only the last 16 rows; the caller calls this only once the image has at least 16.
  const std::size_t off = image.size() - 16;
  std::uint32_t word = 0;
  for (const Classifier& k : CLASSIFIERS) {
    const std::size_t y = k.first_band, h = k.band_count, w = k.frame_count;
    const std::size_t hh = h / 2, hw = w / 2, th = h / 3, tw = w / 3;
    double a = 0.0, b = 0.0, v = 0.0;
    // Kinds above 4 all use the three-column split.
    const int kind = k.filter_kind <= 4 ? k.filter_kind : 5;
    if (kind == 0) {
      // Kind 0 takes the log of the whole rectangle's sum; the +1 keeps the log finite for an
      // all-zero area.
      v = std::log(box(image, off, y, off + w, y + h) + 1.0);
    } else {
      if (kind == 1) {
        // Kinds 1 to 5 compare regions as log((a+1)/(b+1)). Kind 1 splits the bands at h/2, kind 2
        // splits the frames at w/2, kind 3 compares diagonal quarters, kind 4 sets the middle
        // third of the bands against the outer thirds, and kind 5 does the same across frames.
        a = box(image, off, y + hh, off + w, y + h);
        b = box(image, off, y, off + w, y + hh);
      } else if (kind == 2) {
        a = box(image, off + hw, y, off + w, y + h);
        b = box(image, off, y, off + hw, y + h);
      } else if (kind == 3) {
        a = box(image, off, y + hh, off + hw, y + h) + box(image, off + hw, y, off + w, y + hh);
        b = box(image, off, y, off + hw, y + hh) + box(image, off + hw, y + hh, off + w, y + h);
      } else if (kind == 4) {
        a = box(image, off, y + th, off + w, y + 2 * th);
        b = box(image, off, y, off + w, y + th) + box(image, off, y + 2 * th, off + w, y + h);
      } else {
        a = box(image, off + tw, y, off + 2 * tw, y + h);
        b = box(image, off, y, off + tw, y + h) + box(image, off + 2 * tw, y, off + w, y + h);
      }
      v = std::log((a + 1.0) / (b + 1.0));
    }
    // Same rule as the library's levels: equal to a threshold goes up, and NaN ends at 3.
    const unsigned level = v < k.t1 ? (v < k.t0 ? 0 : 1) : (v < k.t2 ? 2 : 3);
    word = (word << 2) | GRAY_CODE[level];
  }
  return word;
}

void radix2_in_place(fftw_complex* frame) {
  // One static transform serves every call. The frame is copied into std::complex storage and back
  // again.
  static const detail::Radix2Fft radix2;
  std::vector<std::complex<double>> copy(4096);
  for (std::size_t i = 0; i < 4096; ++i) copy[i] = {frame[i][0], frame[i][1]};
  radix2.transform(detail::FftFrame(copy.data(), 4096));
  for (std::size_t i = 0; i < 4096; ++i) {
    frame[i][0] = copy[i].real();
    frame[i][1] = copy[i].imag();
  }
}

}  // namespace

std::vector<std::int16_t> reference_resample(std::span<const float> samples, std::uint32_t rate) {
  return reference_resample(samples, rate, 0, std::numeric_limits<std::uint64_t>::max());
}

std::vector<std::int16_t> reference_resample(std::span<const float> samples, std::uint32_t rate,
                                             std::uint64_t first, std::uint64_t length) {
  const std::size_t count = samples.size();
  if (rate == 11025) {
    std::vector<std::int16_t> out;
    // At 11025 Hz there is no filtering: samples in [first, first+length) are only scaled and
    // rounded.
    for (std::uint64_t i = first; i < count && i - first < length; ++i) {
      out.push_back(convert(static_cast<double>(samples[i]) * 32767.0));
    }
    return out;
  }
  // Ratio, output count and cutoff. For example, at 44100 Hz r = 0.25, c = 0.2, and K =
  // ceil(16/0.2) = 80 taps each side.
  const double r = 11025.0 / rate;
  const auto n = static_cast<std::uint64_t>(std::floor(r * static_cast<double>(count)));
  const double c = std::min(r, 1.0) * 0.8;
  const auto K = static_cast<std::int64_t>(std::ceil(16.0 / c));
  // min(n, first) keeps the subtraction from wrapping, so a start at or past n gives no output.
  const std::uint64_t last = first + std::min(length, n - std::min(n, first));
  std::vector<std::int16_t> out;
  for (std::uint64_t j = first; j < last; ++j) {
    // Output j sits at input time j/r, and the taps run from b−K+1 to b+K around it.
    const double t = static_cast<double>(j) / r;
    const auto b = static_cast<std::int64_t>(std::floor(t));
    double acc = 0.0;
    double wsum = 0.0;
    for (std::int64_t w = b - K + 1; w <= b + K; ++w) {
      if (w < 0 || w >= static_cast<std::int64_t>(count)) continue;
      const double x = c * (static_cast<double>(w) - t);
      const double xpi = x * PI;
      const double sinc = std::fabs(x) < 1e-12 ? 1.0 : std::sin(xpi) / xpi;
      // The sinc is computed before this check, and taps beyond 16 are dropped.
      if (std::fabs(x) > 16.0) continue;
      // Raised-cosine window of x over [−16,16].
      const double window = std::cos(xpi * 0.0625) * 0.5 + 0.5;
      const double weight = window * sinc;
      acc = acc + weight * static_cast<double>(samples[static_cast<std::size_t>(w)]);
      wsum = wsum + weight;
    }
    // Dividing by the weight sum normalises near the edges, where taps are missing. A zero sum
    // gives 0.
    out.push_back(std::fabs(wsum) > 1e-12 ? convert((acc / wsum) * 32767.0) : 0);
  }
  return out;
}

std::vector<std::uint32_t> reference_words(std::span<const std::int16_t> s, ReferenceFft fft) {
  std::vector<std::uint32_t> words;
  const std::size_t n = s.size();
  // Fewer than 4096 samples make no frame and no word.
  if (n < 4096) return words;
  std::vector<double> window(4096);
  for (std::size_t i = 0; i < 4096; ++i) {
    window[i] =
        (std::cos(((static_cast<double>(i) + static_cast<double>(i)) * PI) / 4095.0) * -0.46 +
         0.54) /
        32767.0;
  }
  std::vector<int> band(4096, 0);
  for (std::size_t j = 10; j <= 1307; ++j) {
    // Bin j has frequency j·11025/4096. Its octave position above 27.5 Hz, log2(f/27.5), has its
    // fraction scaled by 12 and truncated to pick the band. The double modulo keeps the band in
    // 0..11.
    const double f = (static_cast<double>(j) * 11025.0) * 0x1p-12;
    const double v = std::log(f / 27.5) / 0.6931471805599453;
    const int raw = static_cast<int>(std::trunc((v - std::floor(v)) * 12.0));
    band[j] = ((raw % 12) + 12) % 12;
  }
  fftw_complex* frame = fftw_alloc_complex(4096);
  fftw_plan plan = fftw_plan_dft_1d(4096, frame, frame, FFTW_FORWARD, FFTW_ESTIMATE);
  std::deque<Row> history;
  std::vector<Row> image;
  // Frames start every 1365 samples for as long as a full frame fits.
  for (std::size_t start = 0; start + 4096 <= n; start += 1365) {
    for (std::size_t i = 0; i < 4096; ++i) {
      frame[i][0] = window[i] * static_cast<double>(s[start + i]);
      frame[i][1] = 0.0;
    }
    if (fft == ReferenceFft::fftw) {
      fftw_execute(plan);
    } else {
      radix2_in_place(frame);
    }
    Row row{};
    for (std::size_t j = 10; j <= 1307; ++j) {
      const double re2 = frame[j][0] * frame[j][0];
      const double im2 = frame[j][1] * frame[j][1];
      // Powers are added in bin order, so each band's sum has a fixed rounding order.
      row[band[j]] = row[band[j]] + (re2 + im2);
    }
    history.push_back(row);
    // The smoothing needs five rows, so the first filtered row comes from the fifth frame.
    if (history.size() >= 5) {
      const std::size_t last = history.size() - 1;
      Row filtered{};
      for (std::size_t c = 0; c < 12; ++c) {
        // Weights 0.25, 0.75, 1, 0.75, 0.25 are applied from the oldest of the last five rows to
        // the newest, always added in that order.
        double f = 0.0 + 0.25 * history[last - 4][c];
        f = f + 0.75 * history[last - 3][c];
        f = f + history[last - 2][c];
        f = f + 0.75 * history[last - 1][c];
        f = f + 0.25 * history[last][c];
        filtered[c] = f;
      }
      double sq = 0.0;
      for (std::size_t c = 0; c < 12; ++c) sq = sq + filtered[c] * filtered[c];
      const double norm = std::sqrt(sq);
      Row p{};
      double running = 0.0;
      for (std::size_t c = 0; c < 12; ++c) {
        // A norm below 0.01 counts as silence, and all twelve values become 0.
        const double value = norm < 0.01 ? 0.0 : filtered[c] / norm;
        running = running + value;
        p[c] = running;
      }
      if (!image.empty()) {
        // Adding the previous image row turns the running band sums into the two-dimensional
        // prefix sum that `box` reads.
        for (std::size_t c = 0; c < 12; ++c) p[c] = p[c] + image.back()[c];
      }
      image.push_back(p);
      // The first word comes from the twentieth frame: five to fill the filter plus fifteen more
      // rows.
      if (image.size() >= 16) words.push_back(word_of(image));
    }
    // Eight rows are kept, more than the five the filter reads.
    if (history.size() > 8) history.pop_front();
  }
  fftw_destroy_plan(plan);
  fftw_free(frame);
  return words;
}

}  // namespace lumoq::testing

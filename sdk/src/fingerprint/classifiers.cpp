// The classifiers' box filters over the integral image, their levels and the word of a step.

#include <cmath>

#include "lumoq/fingerprint_classifiers.hpp"

namespace lumoq {
namespace {

// classifier_value works on the last 16 rows of the image (off = rows - 16), so `rows` must be at
// least 16.
constexpr std::size_t STEP_ROWS = 16;

// I(r, c) = image[r - 1][c - 1], and 0.0 on the image's top and left edges.
double corner(std::span<const ImageRow> image, std::size_t r, std::size_t c) {
  // Treating row and column 0 as zeros makes area_sum cover rows r1 to r2 - 1 and columns c1 to c2
  // - 1, with no special cases at the edges.
  if (r == 0 || c == 0) return 0.0;
  return image[r - 1][c - 1];
}

}  // namespace

double area_sum(std::span<const ImageRow> image, std::size_t /*rows*/, std::size_t r1,
                std::size_t c1, std::size_t r2, std::size_t c2) {
  // An empty rectangle sums to zero; the inclusion-exclusion below then needs r1 < r2 and c1 < c2.
  if (r1 == r2 || c1 == c2) return 0.0;
  return ((corner(image, r2, c2) - corner(image, r1, c2)) - corner(image, r2, c1)) +
         corner(image, r1, c1);
}

double classifier_value(const Classifier& classifier, std::span<const ImageRow> image,
                        std::size_t rows) {
  // Rows are frame positions (off to off + w) and columns are bands (y to y + h), as the calls to
  // A pass them.
  const std::size_t off = rows - STEP_ROWS;
  const std::size_t y = classifier.first_band;
  const std::size_t h = classifier.band_count;
  const std::size_t w = classifier.frame_count;
  // Halves and thirds round down. For example, h = 5 gives hh = 2, so the halves are bands y to y
  // + 2 and y + 2 to y + 5.
  const std::size_t hh = h / 2;
  const std::size_t hw = w / 2;
  const std::size_t th = h / 3;
  const std::size_t tw = w / 3;
  const auto A = [&](std::size_t r1, std::size_t c1, std::size_t r2, std::size_t c2) {
    return area_sum(image, rows, r1, c1, r2, c2);
  };
  double a = 0.0;
  double b = 0.0;
  switch (classifier.filter_kind) {
    case 0:
      return std::log(A(off, y, off + w, y + h) + 1.0);
    case 1:
      a = A(off, y + hh, off + w, y + h);
      b = A(off, y, off + w, y + hh);
      break;
    case 2:
      a = A(off + hw, y, off + w, y + h);
      b = A(off, y, off + hw, y + h);
      break;
    case 3:
      a = A(off, y + hh, off + hw, y + h) + A(off + hw, y, off + w, y + hh);
      b = A(off, y, off + hw, y + hh) + A(off + hw, y + hh, off + w, y + h);
      break;
    case 4:
      a = A(off, y + th, off + w, y + 2 * th);
      b = A(off, y, off + w, y + th) + A(off, y + 2 * th, off + w, y + h);
      break;
    default:
      a = A(off + tw, y, off + 2 * tw, y + h);
      b = A(off, y, off + tw, y + h) + A(off + 2 * tw, y, off + w, y + h);
      break;
  }
  // Adding 1 to both sums keeps the ratio defined when a sum is zero; equal sums give a value of
  // 0.
  return std::log((a + 1.0) / (b + 1.0));
}

unsigned classifier_level(const Classifier& classifier, double value) {
  // The level is 0 below t0, 1 from t0 up to t1, 2 from t1 up to t2, and 3 from t2 on.
  if (value < classifier.t1) return value < classifier.t0 ? 0 : 1;
  return value < classifier.t2 ? 2 : 3;
}

std::uint32_t image_word(std::span<const ImageRow> image, std::size_t rows) {
  std::uint32_t word = 0;
  // Each classifier shifts in two bits, so the first classifier ends in the word's highest bits.
  for (const Classifier& classifier : CLASSIFIERS) {
    const unsigned level = classifier_level(classifier, classifier_value(classifier, image, rows));
    word = (word << 2) | GRAY_CODE[level];
  }
  return word;
}

}  // namespace lumoq

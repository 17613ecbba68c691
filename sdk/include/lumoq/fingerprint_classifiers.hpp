#pragma once
// The 16 classifiers of the fingerprint engine and the integral-image box sum they read.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace lumoq {

inline constexpr std::size_t CHROMA_BANDS = 12;

// One row of the integral image: image[r][c] is the sum of the normalised chroma rows 0 to r
// over bands 0 to c.
using ImageRow = std::array<double, CHROMA_BANDS>;

// A box filter over the newest image rows, cut into four levels by ascending thresholds.
struct Classifier {
  std::size_t first_band;
  std::size_t band_count;
  std::size_t frame_count;
  double t0;
  double t1;
  double t2;
  std::uint8_t filter_kind;  // 0 to 5; anything else counts as 5
};

inline constexpr std::array<Classifier, 16> CLASSIFIERS{{
    {4, 3, 15, 1.98215, 2.35817, 2.63523, 0},
    {4, 6, 15, -1.03809, -0.651211, -0.282167, 4},
    {0, 4, 16, -0.298702, 0.119262, 0.558497, 1},
    {8, 2, 12, -0.105439, 0.0153946, 0.135898, 3},
    {4, 4, 8, -0.142891, 0.0258736, 0.200632, 3},
    {0, 3, 5, -0.826319, -0.590612, -0.368214, 4},
    {2, 2, 9, -0.557409, -0.233035, 0.0534525, 1},
    {7, 3, 4, -0.0646826, 0.00620476, 0.0784847, 2},
    {6, 2, 16, -0.192387, -0.029699, 0.215855, 2},
    {1, 3, 2, -0.0397818, -0.00568076, 0.0292026, 2},
    {10, 1, 15, -0.53823, -0.369934, -0.190235, 5},
    {6, 2, 10, -0.124877, 0.0296483, 0.139239, 3},
    {1, 1, 14, -0.101475, 0.0225617, 0.231971, 2},
    {5, 6, 4, -0.0799915, -0.00729616, 0.063262, 3},
    {9, 2, 12, -0.272556, 0.019424, 0.302559, 1},
    {4, 2, 14, -0.164292, -0.0321188, 0.0846339, 3},
}};

// Two-bit codes of the levels 0 to 3; neighbouring levels differ in one bit.
inline constexpr std::array<std::uint32_t, 4> GRAY_CODE{0, 1, 3, 2};

// The sum of the normalised values over image rows r1 .. r2 - 1 and bands c1 .. c2 - 1.
// Requires r1 <= r2 <= rows <= image.size() and c1 <= c2 <= 12.
double area_sum(std::span<const ImageRow> image, std::size_t rows, std::size_t r1, std::size_t c1,
                std::size_t r2, std::size_t c2);

// The value of classifier `classifier` over the 16 newest of `rows` image rows (rows >= 16).
double classifier_value(const Classifier& classifier, std::span<const ImageRow> image,
                        std::size_t rows);

// The level 0 to 3 of a classifier value; a value equal to a threshold takes the higher level and
// NaN takes level 3.
unsigned classifier_level(const Classifier& classifier, double value);

// The fingerprint word of the 16 newest of `rows` image rows (rows >= 16).
std::uint32_t image_word(std::span<const ImageRow> image, std::size_t rows);

}  // namespace lumoq

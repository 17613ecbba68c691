/*
 * Shrinks a square, opaque picture with a box filter in linear light, in two one-dimensional
 * passes. taps works out once which source pixels each target pixel covers and by what share, and
 * the same taps serve both axes because the picture is square. shrink_rows applies them along each
 * row. The columns are done by transposing, shrinking rows again and transposing back. The source
 * alpha is never read, and the result is written fully opaque.
 */
#include "downscale.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "colour.hpp"

namespace lumoq::icon {
namespace {

struct Tap {
  int source = 0;
  double weight = 0;
};

// For each target index, the source indices it covers and their shares, summing to 1.
std::vector<std::vector<Tap>> taps(int source_size, int target_size) {
  // Example, 1024 to 48: scale is about 21.33, so target 1 spans [21.33, 42.67). It takes source
  // 21 with share 0.67 / 21.33, sources 22 to 41 whole at 1 / 21.33 each, and source 42 with 0.67
  // / 21.33, for a total of 1.
  const double scale = static_cast<double>(source_size) / target_size;
  std::vector<std::vector<Tap>> all(static_cast<std::size_t>(target_size));
  for (int t = 0; t < target_size; ++t) {
    const double from = t * scale;
    const double to = (t + 1) * scale;
    // The ceil minus one stops at the last pixel the span reaches into, and the min keeps it
    // inside the source when rounding pushes to past source_size.
    const int last = std::min(source_size - 1, static_cast<int>(std::ceil(to)) - 1);
    for (int s = static_cast<int>(std::floor(from)); s <= last; ++s) {
      const double overlap = std::min<double>(to, s + 1) - std::max<double>(from, s);
      if (overlap > 0) all[static_cast<std::size_t>(t)].push_back({s, overlap / scale});
    }
  }
  return all;
}

using Plane = std::vector<Linear>;  // rows of linear colours, width given separately

Plane to_plane(const Picture& picture) {
  Plane plane;
  plane.reserve(static_cast<std::size_t>(picture.size) * static_cast<std::size_t>(picture.size));
  for (std::size_t at = 0; at < picture.rgba.size(); at += 4) {
    plane.push_back(to_linear({picture.rgba[at], picture.rgba[at + 1], picture.rgba[at + 2]}));
  }
  return plane;
}

Linear weighted(const Linear& sum, const Linear& value, double weight) {
  return {sum.r + value.r * weight, sum.g + value.g * weight, sum.b + value.b * weight};
}

// Shrinks the rows of a width x height plane to target columns.
Plane shrink_rows(const Plane& plane, int width, int height,
                  const std::vector<std::vector<Tap>>& by) {
  const auto target = static_cast<int>(by.size());
  Plane out(static_cast<std::size_t>(target) * static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < target; ++x) {
      Linear sum{};
      for (const Tap& tap : by[static_cast<std::size_t>(x)]) {
        sum = weighted(sum, plane[static_cast<std::size_t>(y * width + tap.source)], tap.weight);
      }
      out[static_cast<std::size_t>(y * target + x)] = sum;
    }
  }
  return out;
}

// Swaps rows and columns of a width x height plane.
Plane transpose(const Plane& plane, int width, int height) {
  Plane out(plane.size());
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      out[static_cast<std::size_t>(x * height + y)] =
          plane[static_cast<std::size_t>(y * width + x)];
    }
  }
  return out;
}

}  // namespace

Picture downscale(const Picture& source, int size) {
  const auto by = taps(source.size, size);
  const Plane narrow = shrink_rows(to_plane(source), source.size, source.size, by);
  // After transposing, each row holds one original column (width source.size, height size), so
  // shrinking rows here narrows the original height.
  const Plane small = shrink_rows(transpose(narrow, size, source.size), source.size, size, by);
  // Back to rows from top to bottom, size by size.
  const Plane upright = transpose(small, size, size);
  Picture picture = Picture::blank(size);
  for (std::size_t i = 0; i < upright.size(); ++i) {
    const Srgb c = to_srgb(upright[i]);
    picture.rgba[i * 4] = c.r;
    picture.rgba[i * 4 + 1] = c.g;
    picture.rgba[i * 4 + 2] = c.b;
    // Opaque by rule, since the source must be opaque and no alpha is carried through the planes.
    picture.rgba[i * 4 + 3] = 255;
  }
  return picture;
}

}  // namespace lumoq::icon

/*
 * Draws the icon by evaluating a fixed list of layered shapes at the centre of each pixel and
 * blending each layer's colour, by its coverage, over the ink ground in linear light. All sizes
 * are fixed numbers on the 1024 grid, so the output depends only on this code.
 */
#include "window_icon.hpp"

#include <variant>
#include <vector>

#include "colour.hpp"
#include "shapes.hpp"

namespace lumoq::icon {
namespace {

using Shape = std::variant<RoundedSquare, Disc, Arc>;

struct Layer {
  Shape shape;
  Srgb colour;
};

constexpr double kSize = kWindowIconSize;
constexpr Point kCentre{kSize / 2, kSize / 2};

// Painted in order over the ink ground: the tile, then the arcs from the outside in.
std::vector<Layer> layers() {
  std::vector<Layer> all;
  // The tile spans the whole canvas with corner radius 228; pixels beyond its rounded corners keep
  // the ink ground.
  all.push_back({RoundedSquare{kCentre, kSize / 2, 228}, kRule});
  // An ink disc of radius 392 inside the tile, which the arcs are drawn on.
  all.push_back({Disc{kCentre, 392}, kInk});
  // Arc fields are centre, radius, width, start and sweep. Going inward, each arc starts 50
  // degrees earlier and sweeps 10 degrees less; the outer two are in rule colour and the inner two
  // in acid.
  all.push_back({Arc{kCentre, 340, 38, 200, 300}, kRule});
  all.push_back({Arc{kCentre, 268, 38, 150, 290}, kRule});
  all.push_back({Arc{kCentre, 196, 42, 100, 280}, kAcid});
  all.push_back({Arc{kCentre, 124, 42, 50, 270}, kAcid});
  all.push_back({Disc{kCentre, 44}, kAcid});
  return all;
}

Linear paint_pixel(const std::vector<Layer>& all, Point p) {
  Linear colour = to_linear(kInk);
  for (const Layer& layer : all) {
    const double d = std::visit([p](const auto& shape) { return distance(shape, p); }, layer.shape);
    const double cover = coverage(d);
    // Skipping zero coverage only saves a mix, since mix with t = 0 leaves the colour as it was.
    if (cover > 0) colour = mix(colour, to_linear(layer.colour), cover);
  }
  return colour;
}

}  // namespace

Picture draw_window_icon() {
  const std::vector<Layer> all = layers();
  Picture picture = Picture::blank(kWindowIconSize);
  for (int y = 0; y < picture.size; ++y) {
    for (int x = 0; x < picture.size; ++x) {
      const Srgb c = to_srgb(paint_pixel(all, {x + 0.5, y + 0.5}));
      const std::size_t at = picture.offset(x, y);
      picture.rgba[at] = c.r;
      picture.rgba[at + 1] = c.g;
      picture.rgba[at + 2] = c.b;
      picture.rgba[at + 3] = 255;
    }
  }
  return picture;
}

}  // namespace lumoq::icon

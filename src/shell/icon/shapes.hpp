#pragma once
// The icon's shapes as signed distances in pixels: negative inside, positive outside. A pixel's
// coverage by a shape comes from the distance at its centre, which gives edges one pixel of
// anti-aliasing at any scale.

namespace lumoq::icon {

struct Point {
  double x = 0;
  double y = 0;
};

// A square of side 2 * half around centre whose corners are rounded with the given radius.
struct RoundedSquare {
  Point centre;
  double half = 0;
  double radius = 0;
};

struct Disc {
  Point centre;
  double radius = 0;
};

// A stroke of the given width along a circle, with round caps. Angles in degrees, on screen:
// 0 points right and angles grow clockwise (y points down).
struct Arc {
  Point centre;
  double radius = 0;
  double width = 0;
  double start = 0;
  double sweep = 0;  // 0 < sweep < 360
};

double distance(const RoundedSquare& shape, Point p);
double distance(const Disc& shape, Point p);
double distance(const Arc& shape, Point p);

// How much of a pixel whose centre lies at the given signed distance the shape covers, 0 to 1.
double coverage(double signed_distance);

}  // namespace lumoq::icon

/*
 * Signed distance functions for the icon's three kinds of shape, plus the mapping from a distance
 * to pixel coverage. With y pointing down, atan2 gives angles that grow clockwise on screen,
 * matching Arc's convention.
 */
#include "shapes.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace lumoq::icon {
namespace {

double length(double x, double y) { return std::hypot(x, y); }

double radians(double degrees) { return degrees * std::numbers::pi / 180.0; }

Point on_circle(Point centre, double radius, double degrees) {
  return {centre.x + radius * std::cos(radians(degrees)),
          centre.y + radius * std::sin(radians(degrees))};
}

// The angle of p around centre, in [0, 360).
double angle_of(Point centre, Point p) {
  const double degrees = std::atan2(p.y - centre.y, p.x - centre.x) * 180.0 / std::numbers::pi;
  return degrees < 0 ? degrees + 360.0 : degrees;
}

}  // namespace

double distance(const RoundedSquare& shape, Point p) {
  // Shrinks the square by the corner radius and measures to that inner box. Outside, the measure
  // is Euclidean; inside, it is the larger axis gap, which is negative. Subtracting the radius
  // then grows the rounded border back.
  const double inner = shape.half - shape.radius;
  const double qx = std::abs(p.x - shape.centre.x) - inner;
  const double qy = std::abs(p.y - shape.centre.y) - inner;
  const double outside = length(std::max(qx, 0.0), std::max(qy, 0.0));
  const double inside = std::min(std::max(qx, qy), 0.0);
  return outside + inside - shape.radius;
}

double distance(const Disc& shape, Point p) {
  return length(p.x - shape.centre.x, p.y - shape.centre.y) - shape.radius;
}

double distance(const Arc& shape, Point p) {
  const double half_width = shape.width / 2;
  // along is how far clockwise from start the point lies, folded into [0, 360). Within the sweep,
  // the distance is to the ring of the circle; outside it, the distance is to the nearer round
  // cap.
  double along = std::fmod(angle_of(shape.centre, p) - shape.start, 360.0);
  if (along < 0) along += 360.0;
  if (along <= shape.sweep) {
    const double from_centre = length(p.x - shape.centre.x, p.y - shape.centre.y);
    return std::abs(from_centre - shape.radius) - half_width;
  }
  const Point first = on_circle(shape.centre, shape.radius, shape.start);
  const Point last = on_circle(shape.centre, shape.radius, shape.start + shape.sweep);
  const double to_cap =
      std::min(length(p.x - first.x, p.y - first.y), length(p.x - last.x, p.y - last.y));
  return to_cap - half_width;
}

// A distance of 0, on the edge, gives half coverage. -0.5 or less gives full coverage and 0.5 or
// more gives none, a one-pixel ramp.
double coverage(double signed_distance) { return std::clamp(0.5 - signed_distance, 0.0, 1.0); }

}  // namespace lumoq::icon

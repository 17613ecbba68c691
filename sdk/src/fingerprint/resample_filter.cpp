// The windowed-sinc filter: its parameters per rate and the weight of one tap.

#include <cmath>

#include "resample.hpp"

namespace lumoq::detail {

SincFilter sinc_filter(std::uint32_t rate) {
  const double r = 11025.0 / static_cast<double>(rate);
  const double c = std::fmin(r, 1.0) * CUTOFF_FACTOR;
  return {r, c, static_cast<std::int64_t>(std::ceil(HALF_WIDTH / c))};
}

bool tap_weight(double x, double& weight) {
  const double xpi = x * PI;
  const double sinc = std::fabs(x) < GUARD ? 1.0 : std::sin(xpi) / xpi;
  if (std::fabs(x) > HALF_WIDTH) return false;
  const double window = std::cos(xpi * WINDOW_FACTOR) * 0.5 + 0.5;
  weight = window * sinc;
  return true;
}

}  // namespace lumoq::detail

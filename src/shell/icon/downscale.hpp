#pragma once
// Smaller copies of a picture for the icon theme's sizes.

#include "picture.hpp"

namespace lumoq::icon {

// Each target pixel is the mean, in linear light, of the source area it covers (fractional
// pixels weighted by their share), so any size up to the source's works, not only halvings.
// The source must be opaque; 0 < size <= source.size.
Picture downscale(const Picture& source, int size);

}  // namespace lumoq::icon

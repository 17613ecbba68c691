#pragma once
// The window icon: a dark rounded tile with concentric arcs, in the page's ink, rule and acid.

#include "picture.hpp"

namespace lumoq::icon {

inline constexpr int kWindowIconSize = 1024;

// The full-size icon, 1024 x 1024 and opaque everywhere; the same bytes on every run.
Picture draw_window_icon();

}  // namespace lumoq::icon

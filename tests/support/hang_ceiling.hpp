#pragma once
// Test helper: how long a test waits for an event before it calls the wait a hang. Tests run on
// busy machines (CI, several builds side by side), where a step that takes a second at rest can
// take minutes (a 1 GiB read: 2.5 minutes seen beside four busy processes a core); only a
// real hang reaches this.

#include <chrono>

namespace lumoq::testing {

inline constexpr std::chrono::seconds HANG_CEILING{600};

}  // namespace lumoq::testing

#pragma once
// A loopback port on which nothing listens (bound once, then closed): a peer that refuses.

#include <cstdint>

namespace lumoq::testing {

std::uint16_t closed_port();

}  // namespace lumoq::testing

#pragma once
// The fixed loopback ports of the end-to-end tests: the registry double's, built into the
// test build of the program, and LUMOQ License Manager's own, which the program always uses.

#include <cstdint>

namespace lumoq::e2e {

inline constexpr std::uint16_t REGISTRY_PORT = 47443;
inline constexpr std::uint16_t MANAGER_PORT = 47101;

}  // namespace lumoq::e2e

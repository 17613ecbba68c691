#pragma once
// Fresh random tokens from the system's random source: the bridge key drawn at every launch and
// the style nonce drawn at every page load.

#include <cstddef>
#include <string>

#include "lumoq/result.hpp"

namespace lumoq::shell {

// `bytes` random bytes from getrandom(2), as URL-safe Base64 without padding (so a token can
// stand in a URL path, a query and a CSP source alike). Fails only when the random source does.
Result<std::string> random_token(std::size_t bytes);

}  // namespace lumoq::shell

#pragma once
// Strict standard Base64 (RFC 4648 section 4): only A-Z, a-z, 0-9, "+" and "/", then the "="
// padding that makes the length a multiple of four (required); nothing else anywhere, and the
// unused low bits of the last data character must be zero.

#include <optional>
#include <string_view>

#include "call/call.hpp"

namespace lumoq {

std::optional<Bytes> decode_base64_strict(std::string_view text);

}  // namespace lumoq

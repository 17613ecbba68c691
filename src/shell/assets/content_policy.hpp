#pragma once
// Completing the content-security policy for one served page: the page's script hashes go into
// script-src, and every nonce placeholder in the page is replaced by a fresh nonce that joins
// the matching directive.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "lumoq/result.hpp"

namespace lumoq::shell {

// What a page writes where the shell is to put a fresh nonce: the style element's
// nonce="__LUMOQ_STYLE_NONCE__" (style-src) or a script's nonce="__LUMOQ_SCRIPT_NONCE__"
// (script-src).
inline constexpr std::string_view STYLE_NONCE_PLACEHOLDER = "__LUMOQ_STYLE_NONCE__";
inline constexpr std::string_view SCRIPT_NONCE_PLACEHOLDER = "__LUMOQ_SCRIPT_NONCE__";

struct ServedPage {
  std::string html;
  std::string policy;
};

using NonceSource = std::function<Result<std::string>()>;

// `policy` with each of `sources` appended to `directive` (the directive is added at the end
// when the policy lacks it).
std::string add_policy_sources(std::string_view policy, std::string_view directive,
                               const std::vector<std::string>& sources);

// The page as served and its completed policy. `script_hashes` are complete sources
// ('sha256-…'). Fails only when the nonce source does.
Result<ServedPage> complete_page(std::string html, std::string_view policy,
                                 const std::vector<std::string>& script_hashes,
                                 const NonceSource& nonce);

}  // namespace lumoq::shell

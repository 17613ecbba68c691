#pragma once
// Finishing a custom-scheme request with a status, headers and a body.

#include <webkit2/webkit2.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shell/bridge/reply_pieces.hpp"

namespace lumoq::shell {

using Headers = std::vector<std::pair<std::string, std::string>>;

// The body is referred to, not copied, for as long as the web view reads it.
void finish_request(WebKitURISchemeRequest* request, unsigned status, const Headers& headers,
                    HeldBytes body);
// The same with a body of its own.
void finish_request(WebKitURISchemeRequest* request, unsigned status, const Headers& headers,
                    std::string body);

}  // namespace lumoq::shell

#pragma once
// The app:// scheme: the embedded assets for the page's own origin, the page with its policy.

#include <webkit2/webkit2.h>

#include "shell/app_context.hpp"

namespace lumoq::shell {

// Answers one request of the app:// scheme from the context's assets (main thread).
void serve_asset(WebKitURISchemeRequest* request, const AppContext& context);

}  // namespace lumoq::shell

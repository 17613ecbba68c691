#include "shell/assets/asset_scheme.hpp"

#include <string>
#include <utility>
#include <vector>

#include "shell/assets/asset_lookup.hpp"
#include "shell/assets/content_policy.hpp"
#include "shell/bridge/random_token.hpp"
#include "shell/bridge/scheme_response.hpp"
#include "shell/origins.hpp"

namespace lumoq::shell {

namespace {

void refuse(WebKitURISchemeRequest* request, unsigned status, std::string text) {
  finish_request(request, status, {{"Content-Type", "text/plain; charset=utf-8"}}, std::move(text));
}

}  // namespace

void serve_asset(WebKitURISchemeRequest* request, const AppContext& context) {
  const std::string uri = webkit_uri_scheme_request_get_uri(request);
  const std::string origin = std::string(PAGE_ORIGIN) + "/";
  // Accepts the origin itself or anything under origin + "/". A URI that only starts with the
  // origin's text, followed by other host characters, is refused.
  if (uri.rfind(origin, 0) != 0 && uri != PAGE_ORIGIN) {
    return refuse(request, 404, "not an address of the embedded page");
  }
  const char* path = webkit_uri_scheme_request_get_path(request);
  const EmbeddedAsset* asset = find_asset(context.assets.assets, path ? path : "");
  if (!asset) return refuse(request, 404, "no such asset");
  Result<std::string> bytes = decompress_asset(*asset);
  if (!bytes) return refuse(request, 500, bytes.error());

  const std::string type = content_type_of(asset->path, *bytes);
  Headers headers = {{"Content-Type", type}};
  // Each HTML response draws fresh nonces from random_token(16), so the page and its policy differ
  // on every load.
  if (type == "text/html") {
    Result<ServedPage> page = complete_page(
        std::move(*bytes), context.config.content_security_policy,
        script_hashes_for(context.assets, asset->path), [] { return random_token(16); });
    if (!page) return refuse(request, 500, page.error());
    headers.emplace_back("Content-Security-Policy", page->policy);
    return finish_request(request, 200, headers, std::move(page->html));
  }
  finish_request(request, 200, headers, std::move(*bytes));
}

}  // namespace lumoq::shell

// lumoq-page-policy NONCE: the Content-Security-Policy header value that the program sends with
// its page when the page's style nonce is NONCE, from this build's own tables (the page's script
// hash included). The page tests serve the page with it, so that they see it as the window does.

#include <cstdio>
#include <string>

#include "app/app_context.hpp"
#include "shell/assets/asset_lookup.hpp"
#include "shell/assets/content_policy.hpp"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: lumoq-page-policy NONCE\n", stderr);
    return 2;
  }
  const lumoq::shell::AssetSource assets = lumoq::shell::embedded_asset_source();
  const lumoq::shell::EmbeddedAsset* page = lumoq::shell::find_asset(assets.assets, "/");
  if (!page) return 1;
  const auto html = lumoq::shell::decompress_asset(*page);
  if (!html) return 1;
  const std::string nonce = argv[1];
  const auto served = lumoq::shell::complete_page(
      *html, lumoq::CONTENT_SECURITY_POLICY, lumoq::shell::script_hashes_for(assets, page->path),
      [&] { return lumoq::Result<std::string>(nonce); });
  if (!served) return 1;
  std::printf("%s\n", served->policy.c_str());
  return 0;
}

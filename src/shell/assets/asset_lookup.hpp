#pragma once
// Finding and opening an embedded asset for a request of the page's own origin.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "lumoq/result.hpp"
#include "shell/assets/asset_source.hpp"

namespace lumoq::shell {

// The lookup rule: the path without its leading "/" ("" becomes "index.html") as it is, then
// with ".html" added, then with "/index.html" added, and last "index.html" itself. Null only
// when the table has no page either.
const EmbeddedAsset* find_asset(std::span<const EmbeddedAsset> assets, std::string_view path);

// The script hashes that go into the policy of the page at `path`: those for every page, then
// the page's own.
std::vector<std::string> script_hashes_for(const AssetSource& assets, std::string_view path);

// The asset's bytes, decompressed.
Result<std::string> decompress_asset(const EmbeddedAsset& asset);

// The content type served with an asset, from its name and, where the name says nothing, its
// bytes.
std::string content_type_of(std::string_view path, std::string_view bytes);

}  // namespace lumoq::shell

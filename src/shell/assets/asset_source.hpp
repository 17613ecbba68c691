#pragma once
// The assets compiled into the program and the script hashes that go with them. The tables are
// generated at build time (src/shell/assets/pack_assets.cpp) and linked in as constant data;
// nothing here is copied or decompressed until an asset is served.

#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace lumoq::shell {

// One asset: its path (leading "/" included), its Brotli-compressed bytes and the length of
// the bytes once decompressed.
struct EmbeddedAsset {
  std::string_view path;
  std::span<const std::uint8_t> compressed;
  std::size_t size = 0;
};

// What the shell serves to the web view: the asset table, the script hashes that go into the
// policy of every page (none here), and those of particular pages, keyed by the page's path.
// Each hash is a complete CSP source: 'sha256-<base64>'.
struct AssetSource {
  std::span<const EmbeddedAsset> assets;
  std::vector<std::string> global_script_hashes;
  std::map<std::string, std::vector<std::string>, std::less<>> page_script_hashes;
};

// The generated tables of this build (one generated library per program links them).
AssetSource embedded_asset_source();
// The window icon's pixels: RGBA, 8 bits a channel, rows from top to bottom.
std::span<const std::uint8_t> embedded_window_icon();

}  // namespace lumoq::shell

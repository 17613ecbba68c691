/*
 * Resolves a request path against the linked-in asset table, gathers the script hashes for a
 * page's policy, decompresses an asset with Brotli and picks its content type. serve_asset calls
 * find_asset, decompress_asset and content_type_of in that order, and calls script_hashes_for only
 * for HTML. Each lookup is a linear scan with exact string comparison.
 */
#include "shell/assets/asset_lookup.hpp"

#include <brotli/decode.h>

#include <array>
#include <utility>

namespace lumoq::shell {

namespace {

// The first entry with an equal path wins, so a duplicate path later in the table is never served.
const EmbeddedAsset* exact(std::span<const EmbeddedAsset> assets, std::string_view path) {
  for (const EmbeddedAsset& asset : assets) {
    if (asset.path == path) return &asset;
  }
  return nullptr;
}

bool ends_with(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

}  // namespace

const EmbeddedAsset* find_asset(std::span<const EmbeddedAsset> assets, std::string_view path) {
  if (!path.empty() && path.front() == '/') path.remove_prefix(1);
  const std::string name = path.empty() ? std::string("index.html") : std::string(path);
  // For "docs" the tries are /docs, /docs.html, /docs/index.html and then /index.html. The last
  // try makes any unknown path fall back to the main page.
  const std::array<std::string, 4> tries = {"/" + name, "/" + name + ".html",
                                            "/" + name + "/index.html", "/index.html"};
  for (const std::string& candidate : tries) {
    if (const EmbeddedAsset* asset = exact(assets, candidate)) return asset;
  }
  return nullptr;
}

std::vector<std::string> script_hashes_for(const AssetSource& assets, std::string_view path) {
  std::vector<std::string> hashes = assets.global_script_hashes;
  if (const auto found = assets.page_script_hashes.find(path);
      found != assets.page_script_hashes.end()) {
    hashes.insert(hashes.end(), found->second.begin(), found->second.end());
  }
  return hashes;
}

Result<std::string> decompress_asset(const EmbeddedAsset& asset) {
  // The buffer is sized to the recorded length. Anything other than success, or a decoded length
  // that differs from it, counts as a failure.
  std::string bytes(asset.size, '\0');
  std::size_t size = bytes.size();
  const BrotliDecoderResult result =
      BrotliDecoderDecompress(asset.compressed.size(), asset.compressed.data(), &size,
                              reinterpret_cast<std::uint8_t*>(bytes.data()));
  if (result != BROTLI_DECODER_RESULT_SUCCESS || size != asset.size) {
    return fail("the embedded asset " + std::string(asset.path) + " cannot be decompressed");
  }
  return bytes;
}

std::string content_type_of(std::string_view path, std::string_view bytes) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 9> by_name = {{
      {".html", "text/html"},
      {".js", "text/javascript"},
      {".mjs", "text/javascript"},
      {".css", "text/css"},
      {".wasm", "application/wasm"},
      {".ttf", "font/ttf"},
      {".woff2", "font/woff2"},
      {".txt", "text/plain; charset=utf-8"},
      {".json", "application/json"},
  }};
  // Names are checked first, in table order. Only a name with none of these endings falls back to
  // sniffing the bytes.
  for (const auto& [end, type] : by_name) {
    if (ends_with(path, end)) return std::string(type);
  }
  if (bytes.starts_with(std::string_view("\0asm", 4))) return "application/wasm";
  if (bytes.starts_with("<!DOCTYPE") || bytes.starts_with("<!doctype") ||
      bytes.starts_with("<html")) {
    return "text/html";
  }
  return "application/octet-stream";
}

}  // namespace lumoq::shell

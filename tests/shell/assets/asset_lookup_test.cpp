/*
 * Checks how an embedded asset is found for a request path, how its content type is chosen, and
 * that its compressed bytes unpack. The tests use hand-built tables as well as the table compiled
 * into the program.
 */
#include "shell/assets/asset_lookup.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace lumoq::shell {
namespace {

std::string file_text(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The lookup tries the exact path, then the path with ".html" appended, then the path with
// "/index.html" appended, and finally falls back to "/index.html". The match is exact text, so
// case differences and a trailing slash miss and fall through to the page.
TEST(AssetLookup, TriesThePathThenHtmlThenIndexThenThePage) {
  const std::vector<EmbeddedAsset> table = {{"/index.html", {}, 0},
                                            {"/about.html", {}, 0},
                                            {"/docs/index.html", {}, 0},
                                            {"/fonts/Archivo.ttf", {}, 0},
                                            {"/about", {}, 0}};
  const struct {
    const char* request;
    const char* served;
  } cases[] = {
      {"/", "/index.html"},
      {"", "/index.html"},
      {"/fonts/Archivo.ttf", "/fonts/Archivo.ttf"},
      {"/about", "/about"},  // as it is comes before ".html" added
      {"/docs", "/docs/index.html"},
      {"/no/such/asset", "/index.html"},
      {"/FONTS/archivo.ttf", "/index.html"},  // exact text only
      {"/fonts/Archivo.ttf/", "/index.html"},
  };
  for (const auto& c : cases) {
    const EmbeddedAsset* asset = find_asset(table, c.request);
    ASSERT_NE(asset, nullptr) << c.request;
    EXPECT_EQ(asset->path, c.served) << c.request;
  }
  // With no "/index.html" in the table, an unmatched path finds nothing.
  EXPECT_EQ(find_asset(std::vector<EmbeddedAsset>{{"/a.txt", {}, 0}}, "/b"), nullptr);
}

// A known extension decides the type on its own. A name without one is typed from its bytes, and
// bytes of no known kind give application/octet-stream.
TEST(AssetLookup, ContentTypesFromTheNameThenTheBytes) {
  const struct {
    const char* path;
    std::string bytes;
    const char* type;
  } cases[] = {
      {"/index.html", "", "text/html"},
      {"/lumoq-fingerprint.wasm", "", "application/wasm"},
      {"/fonts/Archivo.ttf", "", "font/ttf"},
      {"/fonts/Archivo-OFL.txt", "", "text/plain; charset=utf-8"},
      {"/module", std::string("\0asm\1\0\0\0", 8), "application/wasm"},
      {"/page", "<!DOCTYPE html><html>", "text/html"},
      {"/blob", "\x01\x02", "application/octet-stream"},
  };
  for (const auto& c : cases) EXPECT_EQ(content_type_of(c.path, c.bytes), c.type) << c.path;
}

TEST(AssetLookup, EmbeddedAssetsDecompressToTheirFiles) {
  const AssetSource source = embedded_asset_source();
  const EmbeddedAsset* page = find_asset(source.assets, "/");
  ASSERT_NE(page, nullptr);
  const Result<std::string> bytes = decompress_asset(*page);
  ASSERT_TRUE(bytes) << bytes.error();
  // The compiled-in page must unpack to exactly the file at LUMOQ_PROBE_PAGE, and its compressed
  // form must be smaller than its recorded size.
  EXPECT_EQ(*bytes, file_text(LUMOQ_PROBE_PAGE));
  EXPECT_LT(page->compressed.size(), page->size);
}

TEST(AssetLookup, DamagedCompressedBytesAreAnErrorNotAPage) {
  const std::uint8_t garbage[] = {0xff, 0xff, 0xff, 0xff};
  // Bytes that cannot be decompressed, with a claimed size of 100.
  const EmbeddedAsset asset{"/index.html", garbage, 100};
  const Result<std::string> bytes = decompress_asset(asset);
  ASSERT_FALSE(bytes);
  // The failure is an error naming the asset's path, not partial or empty page text.
  EXPECT_EQ(bytes.error(), "the embedded asset /index.html cannot be decompressed");
}

}  // namespace
}  // namespace lumoq::shell

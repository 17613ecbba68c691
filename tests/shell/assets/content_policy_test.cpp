/*
 * Checks how the page's Content-Security-Policy is assembled: sources are merged into directives,
 * each nonce placeholder in the HTML gets a fresh nonce that is added to its directive, and the
 * inline script's hash matches its digest.
 */
#include "shell/assets/content_policy.hpp"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <fstream>
#include <iterator>
#include <string>

#include "app/app_context.hpp"
#include "shell/assets/asset_lookup.hpp"
#include "shell/bridge/random_token.hpp"

namespace lumoq::shell {
namespace {

// Gives "n1", "n2" and so on. The counter is shared, so copies of the returned function keep
// counting together.
NonceSource counting_nonces() {
  auto count = std::make_shared<int>(0);
  return [count] { return Result<std::string>(std::string("n").append(std::to_string(++*count))); };
}

// New sources are appended to an existing directive, or a new directive is added after "; ". An
// empty source list leaves the policy unchanged, and a directive name only matches as a whole
// word.
TEST(ContentPolicy, SourcesJoinTheirDirectiveOrANewOne) {
  const std::string policy = "default-src 'self'; script-src 'self'; style-src 'self'";
  EXPECT_EQ(add_policy_sources(policy, "script-src", {"'sha256-A'", "'sha256-B'"}),
            "default-src 'self'; script-src 'self' 'sha256-A' 'sha256-B'; style-src 'self'");
  EXPECT_EQ(add_policy_sources(policy, "img-src", {"'self'"}), policy + "; img-src 'self'");
  EXPECT_EQ(add_policy_sources(policy, "script-src", {}), policy);
  // "script-src-elem" is another directive, not script-src.
  EXPECT_EQ(add_policy_sources("script-src-elem 'self'", "script-src", {"'x'"}),
            "script-src-elem 'self'; script-src 'x'");
}

// All style placeholders are filled before the script placeholder: the two styles get n1 and n2,
// and the script between them gets n3. Each nonce is appended to its directive after the existing
// sources and any hash.
TEST(ContentPolicy, EveryPlaceholderGetsItsOwnNonceInTheMatchingDirective) {
  const std::string html =
      "<style nonce=\"__LUMOQ_STYLE_NONCE__\"></style><script nonce=\"__LUMOQ_SCRIPT_NONCE__\">"
      "</script><style nonce=\"__LUMOQ_STYLE_NONCE__\"></style>";
  const auto page = complete_page(html, CONTENT_SECURITY_POLICY, {"'sha256-H'"}, counting_nonces());
  ASSERT_TRUE(page);
  EXPECT_EQ(
      page->html,
      "<style nonce=\"n1\"></style><script nonce=\"n3\"></script><style nonce=\"n2\"></style>");
  EXPECT_EQ(page->policy,
            "default-src 'self'; style-src 'self' 'unsafe-inline' 'nonce-n1' 'nonce-n2'; "
            "script-src 'self' 'wasm-unsafe-eval' 'sha256-H' 'nonce-n3'; "
            "connect-src 'self' ipc: ipc://localhost");
}

// An error from the nonce source becomes the result's error, and no page is produced.
TEST(ContentPolicy, AFailingRandomSourceServesNoPage) {
  const auto page = complete_page("<style nonce=\"__LUMOQ_STYLE_NONCE__\">", "style-src 'self'", {},
                                  [] { return Result<std::string>(fail("no randomness")); });
  ASSERT_FALSE(page);
  EXPECT_EQ(page.error(), "no randomness");
}

TEST(ContentPolicy, ThePolicyAsConfigured) {
  EXPECT_EQ(CONTENT_SECURITY_POLICY,
            "default-src 'self'; style-src 'self' 'unsafe-inline'; script-src 'self' "
            "'wasm-unsafe-eval'; connect-src 'self' ipc: ipc://localhost");
  EXPECT_EQ(CONTENT_SECURITY_POLICY.size(), 131u);
}

std::string sha256_base64(const std::string& text) {
  unsigned char digest[32];
  unsigned int length = 0;
  EVP_Digest(text.data(), text.size(), digest, &length, EVP_sha256(), nullptr);
  unsigned char base64[48] = {};
  // The 32-byte digest encodes to 44 base64 characters plus a terminating NUL, so 48 bytes is
  // enough.
  EVP_EncodeBlock(base64, digest, 32);
  return reinterpret_cast<const char*>(base64);
}

// The hash is the page's exact script text, made when the program is built.
TEST(ContentPolicy, ThePageScriptHashIsTheDigestOfItsInlineScript) {
  std::ifstream in(LUMOQ_PROBE_PAGE, std::ios::binary);
  const std::string page(std::istreambuf_iterator<char>(in), {});
  const std::string open = "<script type=\"module\">";
  // The script text between the first module script tag and the next closing tag.
  const std::size_t start = page.find(open) + open.size();
  const std::string script = page.substr(start, page.find("</script>", start) - start);

  const AssetSource source = embedded_asset_source();
  const auto hashes = script_hashes_for(source, "/index.html");
  ASSERT_EQ(hashes.size(), 1u);
  EXPECT_EQ(hashes[0], std::string("'sha256-").append(sha256_base64(script)).append("'"));
  // "'sha256-" plus 44 base64 characters plus the closing quote makes 53.
  EXPECT_EQ(hashes[0].size(), 53u);
  EXPECT_TRUE(source.global_script_hashes.empty());
}

TEST(ContentPolicy, ANewNonceAtEveryLoad) {
  const std::string html = "<style nonce=\"__LUMOQ_STYLE_NONCE__\"></style>";
  // Real random tokens, so two loads of the same page must differ and leave no placeholder behind.
  const NonceSource nonces = [] { return random_token(16); };
  const auto first = complete_page(html, "style-src 'self'", {}, nonces);
  const auto second = complete_page(html, "style-src 'self'", {}, nonces);
  ASSERT_TRUE(first && second);
  EXPECT_NE(first->html, second->html);
  EXPECT_EQ(first->html.find("__LUMOQ"), std::string::npos);
  EXPECT_NE(first->policy.find("'nonce-"), std::string::npos);
}

}  // namespace
}  // namespace lumoq::shell

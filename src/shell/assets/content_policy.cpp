/*
 * Splits a CSP on ';' and appends sources to a named directive. For a served page it first adds
 * the script hashes to script-src. It then replaces each nonce placeholder in the HTML with a
 * fresh value from the caller's source and adds that nonce to style-src or script-src.
 */
#include "shell/assets/content_policy.hpp"

#include <array>
#include <utility>

namespace lumoq::shell {

namespace {

std::string_view trim(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// The directive's name: its first word.
std::string_view directive_name(std::string_view directive) {
  return directive.substr(0, directive.find(' '));
}

}  // namespace

std::string add_policy_sources(std::string_view policy, std::string_view directive,
                               const std::vector<std::string>& sources) {
  if (sources.empty()) return std::string(policy);
  std::string extra;
  for (const std::string& source : sources) extra += " " + source;
  std::string out;
  bool found = false;
  std::size_t start = 0;
  // start passes the last ';' exactly once, so the final segment is visited: "a; b" gives segments
  // "a" and "b". Empty segments are dropped, so a doubled or trailing ';' vanishes from the
  // output.
  while (start <= policy.size()) {
    const std::size_t end = std::min(policy.find(';', start), policy.size());
    std::string part(trim(policy.substr(start, end - start)));
    // Only the first directive with this name takes the sources, and names are compared exactly,
    // case included.
    if (!found && directive_name(part) == directive) {
      part += extra;
      found = true;
    }
    if (!part.empty()) out += (out.empty() ? "" : "; ") + part;
    start = end + 1;
  }
  if (!found) out += (out.empty() ? "" : "; ") + std::string(directive) + extra;
  return out;
}

Result<ServedPage> complete_page(std::string html, std::string_view policy,
                                 const std::vector<std::string>& script_hashes,
                                 const NonceSource& nonce) {
  std::string completed = add_policy_sources(policy, "script-src", script_hashes);
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 2> placeholders = {
      {{STYLE_NONCE_PLACEHOLDER, "style-src"}, {SCRIPT_NONCE_PLACEHOLDER, "script-src"}}};
  for (const auto& [placeholder, directive] : placeholders) {
    std::vector<std::string> nonces;
    std::size_t at = 0;
    while ((at = html.find(placeholder, at)) != std::string::npos) {
      Result<std::string> value = nonce();
      if (!value) return value.failure();
      html.replace(at, placeholder.size(), *value);
      // Searching resumes after the inserted value, so a nonce is never itself scanned for
      // placeholders.
      at += value->size();
      nonces.push_back("'nonce-" + *value + "'");
    }
    completed = add_policy_sources(completed, directive, nonces);
  }
  return ServedPage{std::move(html), std::move(completed)};
}

}  // namespace lumoq::shell

#include "shell/bridge/bridge_route.hpp"

#include <charconv>

namespace lumoq::shell {

namespace {

// Value of one hex digit in either case; -1 for anything else, which makes percent_decode refuse
// the escape.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The value of `name` in a query "a=1&b=2", undecoded.
std::string_view query_value(std::string_view query, std::string_view name) {
  // Walks the &-separated pairs left to right and returns the first exact match: for name k,
  // "key=1&k=2" gives "2", since the byte after the name must be '='.
  while (!query.empty()) {
    const std::size_t amp = query.find('&');
    const std::string_view pair = query.substr(0, amp);
    if (pair.size() > name.size() && pair.substr(0, name.size()) == name &&
        pair[name.size()] == '=') {
      return pair.substr(name.size() + 1);
    }
    if (amp == std::string_view::npos) break;
    query.remove_prefix(amp + 1);
  }
  return {};
}

}  // namespace

std::optional<std::string> percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // An escape needs two more bytes: "ab%4" is refused here, with i = 2 and size 4.
    if (i + 2 >= text.size()) return std::nullopt;
    const int high = hex_value(text[i + 1]);
    const int low = hex_value(text[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return out;
}

std::optional<BridgeRequest> parse_bridge_uri(std::string_view uri) {
  const std::string prefix = std::string(IPC_ORIGIN) + "/";
  if (!uri.starts_with(prefix)) return std::nullopt;
  uri.remove_prefix(prefix.size());
  if (const std::size_t hash = uri.find('#'); hash != std::string_view::npos) {
    uri = uri.substr(0, hash);
  }
  const std::size_t question = uri.find('?');
  const std::string_view path = uri.substr(0, question);
  const std::string_view query =
      question == std::string_view::npos ? std::string_view() : uri.substr(question + 1);
  // An absent k decodes to an empty key, not null, so the request still parses and is left to
  // bridge_admits.
  const std::optional<std::string> key = percent_decode(query_value(query, "k"));
  if (!key) return std::nullopt;

  if (path.starts_with("invoke/")) {
    std::optional<std::string> command = percent_decode(path.substr(7));
    if (!command) return std::nullopt;
    return BridgeRequest{InvokeRoute{std::move(*command)}, *key};
  }
  if (path.starts_with("piece/")) {
    const std::string_view rest = path.substr(6);
    const std::size_t slash = rest.find('/');
    // E.g. "piece/r1/3" gives id "r1" and index 3; an empty id or no slash is refused, and the id
    // is not percent-decoded.
    if (slash == std::string_view::npos || slash == 0) return std::nullopt;
    const std::string_view index_text = rest.substr(slash + 1);
    std::size_t index = 0;
    const auto [end, error] =
        std::from_chars(index_text.data(), index_text.data() + index_text.size(), index);
    // The whole text must be consumed: "3x", "-1" and "1/2" all fail.
    if (error != std::errc() || end != index_text.data() + index_text.size() ||
        index_text.empty()) {
      return std::nullopt;
    }
    return BridgeRequest{PieceRoute{std::string(rest.substr(0, slash)), index}, *key};
  }
  return std::nullopt;
}

bool bridge_admits(std::string_view origin, std::string_view key, std::string_view launch_key) {
  if (origin != PAGE_ORIGIN || launch_key.empty() || key.size() != launch_key.size()) {
    return false;
  }
  // ORs together the XOR of every byte pair, so the loop runs the full length whichever position
  // differs.
  unsigned char differ = 0;
  for (std::size_t i = 0; i < key.size(); ++i) {
    differ |= static_cast<unsigned char>(key[i] ^ launch_key[i]);
  }
  return differ == 0;
}

}  // namespace lumoq::shell

// parse_json: a strict JSON reader whose failure texts name the fault and its place the way the
// page and the registry peers expect ("expected value at line 1 column 1"). Lines count from 1;
// the column is the count of bytes of that line read so far (0 before the first), or one more
// when the fault is the byte being looked at.
#include <locale.h>
#include <stdlib.h>

#include <cerrno>
#include <cstdint>
#include <optional>
#include <string>

#include "json/json_text.hpp"
#include "lumoq/json_string.hpp"

namespace lumoq {

namespace {

// Greatest nesting of arrays and objects. The outermost container has depth 0 and enter refuses
// one once depth + 1 exceeds this, so 128 nested "[" are read and the 129th gives "recursion limit
// exceeded".
constexpr int MAX_DEPTH = 128;

using json = nlohmann::json;

// A finished failure text with its line and column; the parse steps hand it back through an
// optional out-parameter instead of throwing.
struct ParseError {
  std::string text;
};

// One parser reads one text and pos_ only moves forward. A failing step sets error and returns a
// null value, so callers test error, never the value.
class Parser {
 public:
  Parser(std::string_view text, ByteEscapes escapes) : text_(text), escapes_(escapes) {}

  Result<json> document() {
    std::optional<ParseError> error;
    json value = parse_value(0, error);
    if (!error) {
      skip_white_space();
      if (pos_ < text_.size()) error = peek_error("trailing characters");
    }
    if (error) return fail(std::move(error->text));
    return value;
  }

 private:
  std::string_view text_;
  ByteEscapes escapes_;
  std::size_t pos_ = 0;

  // Lines are found by scanning from the start up to index, so the cost grows with the position.
  // For "[\n  x" the fault index is 5 and one newline lies before it at 1, so the line is 2 and
  // the column 5 - 2 = 3.
  ParseError error_at(std::size_t index, const char* what) const {
    std::size_t line = 1;
    std::size_t line_start = 0;
    for (std::size_t i = 0; i < index; ++i) {
      if (text_[i] == '\n') {
        ++line;
        line_start = i + 1;
      }
    }
    return {std::string(what) + " at line " + std::to_string(line) + " column " +
            std::to_string(index - line_start)};
  }
  // The fault is in what was read already.
  ParseError error(const char* what) const { return error_at(pos_, what); }
  // The fault is the byte being looked at.
  ParseError peek_error(const char* what) const {
    // The clamp keeps the column at the text's end when nothing is left to look at, so an empty
    // text gives column 0.
    return error_at(std::min(text_.size(), pos_ + 1), what);
  }

  bool at_end() const { return pos_ >= text_.size(); }
  char peek() const { return text_[pos_]; }

  void skip_white_space() {
    // Only the four JSON white-space bytes are skipped; any other byte, such as a form feed, is
    // left for the caller to refuse.
    while (!at_end() && (peek() == ' ' || peek() == '\n' || peek() == '\t' || peek() == '\r')) {
      ++pos_;
    }
  }

  json parse_value(int depth, std::optional<ParseError>& error) {
    skip_white_space();
    if (at_end()) {
      error = peek_error("EOF while parsing a value");
      return {};
    }
    // The first byte alone picks the kind of value. A number may begin only with '-' or a digit,
    // so "+1" or ".5" gives "expected value".
    switch (peek()) {
      case 'n':
        return parse_word("null", json(nullptr), error);
      case 't':
        return parse_word("true", json(true), error);
      case 'f':
        return parse_word("false", json(false), error);
      case '"': {
        ++pos_;
        std::string text;
        if (!parse_string(text, error)) return {};
        return json(std::move(text));
      }
      case '[':
        return parse_array(depth, error);
      case '{':
        return parse_object(depth, error);
      default:
        if (peek() == '-' || (peek() >= '0' && peek() <= '9')) return parse_number(error);
        error = peek_error("expected value");
        return {};
    }
  }

  // The first letter was already matched in parse_value. A wrong letter is consumed before the
  // failure, so "nulx" fails at column 4 and "nul" runs out at column 3.
  json parse_word(std::string_view word, json value, std::optional<ParseError>& error) {
    ++pos_;
    for (std::size_t i = 1; i < word.size(); ++i) {
      if (at_end()) {
        error = this->error("EOF while parsing a value");
        return {};
      }
      const char c = text_[pos_++];
      if (c != word[i]) {
        error = this->error("expected ident");
        return {};
      }
    }
    return value;
  }

  // The depth is checked before the bracket is consumed, so a failure's column points at that
  // bracket.
  bool enter(int depth, std::optional<ParseError>& error) {
    if (depth + 1 > MAX_DEPTH) {
      error = peek_error("recursion limit exceeded");
      return false;
    }
    ++pos_;
    return true;
  }

  json parse_array(int depth, std::optional<ParseError>& error) {
    if (!enter(depth, error)) return {};
    json array = json::array();
    bool first = true;
    for (;;) {
      skip_white_space();
      if (at_end()) {
        error = peek_error("EOF while parsing a list");
        return {};
      }
      if (peek() == ']') {
        ++pos_;
        return array;
      }
      if (!first) {
        if (peek() != ',') {
          error = peek_error("expected `,` or `]`");
          return {};
        }
        ++pos_;
        skip_white_space();
        if (!at_end() && peek() == ']') {
          error = peek_error("trailing comma");
          return {};
        }
      }
      first = false;
      array.push_back(parse_value(depth + 1, error));
      if (error) return {};
    }
  }

  json parse_object(int depth, std::optional<ParseError>& error) {
    if (!enter(depth, error)) return {};
    json object = json::object();
    bool first = true;
    for (;;) {
      skip_white_space();
      if (at_end()) {
        error = peek_error("EOF while parsing an object");
        return {};
      }
      if (peek() == '}') {
        ++pos_;
        return object;
      }
      if (!first) {
        if (peek() != ',') {
          error = peek_error("expected `,` or `}`");
          return {};
        }
        ++pos_;
        skip_white_space();
      }
      first = false;
      // After a comma, white space was skipped again, so the end of text or a '}' here stands
      // where a member should be.
      if (at_end()) {
        error = peek_error("EOF while parsing a value");
        return {};
      }
      if (peek() == '}') {
        error = peek_error("trailing comma");
        return {};
      }
      if (peek() != '"') {
        error = peek_error("key must be a string");
        return {};
      }
      ++pos_;
      std::string key;
      if (!parse_string(key, error)) return {};
      skip_white_space();
      if (at_end()) {
        error = peek_error("EOF while parsing an object");
        return {};
      }
      if (peek() != ':') {
        error = peek_error("expected `:`");
        return {};
      }
      ++pos_;
      json value = parse_value(depth + 1, error);
      if (error) return {};
      // Assignment replaces an earlier member with the same key, so {"a":1,"a":2} reads as
      // {"a":2}.
      object[key] = std::move(value);
    }
  }

  // Four hexadecimal digits of a \u escape.
  bool hex_escape(std::uint32_t& unit, std::optional<ParseError>& error) {
    if (text_.size() - pos_ < 4) {
      pos_ = text_.size();
      error = this->error("EOF while parsing a string");
      return false;
    }
    unit = 0;
    for (int i = 0; i < 4; ++i) {
      const char c = text_[pos_ + static_cast<std::size_t>(i)];
      // Digits fold in most significant first: "00e9" gives 0xE9.
      unit <<= 4;
      if (c >= '0' && c <= '9') {
        unit |= static_cast<std::uint32_t>(c - '0');
      } else if (c >= 'a' && c <= 'f') {
        unit |= static_cast<std::uint32_t>(c - 'a' + 10);
      } else if (c >= 'A' && c <= 'F') {
        unit |= static_cast<std::uint32_t>(c - 'A' + 10);
      } else {
        pos_ += 4;
        error = this->error("invalid escape");
        return false;
      }
    }
    pos_ += 4;
    return true;
  }

  // Encodes by range in one to four bytes. 0xE9 gives 0xC3 0xA9, from 0xC0 | (0xE9 >> 6) and 0x80
  // | (0xE9 & 0x3F).
  static void append_utf8(std::string& out, std::uint32_t code) {
    if (code < 0x80) {
      out += static_cast<char>(code);
    } else if (code < 0x800) {
      out += static_cast<char>(0xC0 | (code >> 6));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      out += static_cast<char>(0xE0 | (code >> 12));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (code >> 18));
      out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
  }

  bool unicode_escape(std::string& out, std::optional<ParseError>& error) {
    std::uint32_t unit = 0;
    if (!hex_escape(unit, error)) return false;
    // In read mode, a unit that escaped_byte maps to a byte is kept as that raw byte, before the
    // surrogate checks below could refuse it.
    if (escapes_ == ByteEscapes::read) {
      if (const std::optional<char> byte = escaped_byte(unit)) {
        out += *byte;
        return true;
      }
    }
    // A low surrogate that does not follow a high one is refused.
    if (unit >= 0xDC00 && unit <= 0xDFFF) {
      error = this->error("lone leading surrogate in hex escape");
      return false;
    }
    if (unit < 0xD800 || unit > 0xDBFF) {
      append_utf8(out, unit);
      return true;
    }
    for (const char expected : {'\\', 'u'}) {
      if (at_end()) {
        error = peek_error("EOF while parsing a string");
        return false;
      }
      if (text_[pos_++] != expected) {
        error = this->error("unexpected end of hex escape");
        return false;
      }
    }
    std::uint32_t low = 0;
    if (!hex_escape(low, error)) return false;
    if (low < 0xDC00 || low > 0xDFFF) {
      error = this->error("lone leading surrogate in hex escape");
      return false;
    }
    append_utf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
    return true;
  }

  bool escape(std::string& out, std::optional<ParseError>& error) {
    if (at_end()) {
      error = this->error("EOF while parsing a string");
      return false;
    }
    // The escape letter is consumed first, so an invalid one is reported with the column just past
    // it.
    const char c = text_[pos_++];
    switch (c) {
      case '"':
        out += '"';
        return true;
      case '\\':
        out += '\\';
        return true;
      case '/':
        out += '/';
        return true;
      case 'b':
        out += '\b';
        return true;
      case 'f':
        out += '\f';
        return true;
      case 'n':
        out += '\n';
        return true;
      case 'r':
        out += '\r';
        return true;
      case 't':
        out += '\t';
        return true;
      case 'u':
        return unicode_escape(out, error);
      default:
        error = this->error("invalid escape");
        return false;
    }
  }

  // After the opening quotation mark, up to and including the closing one. The text as written
  // must be UTF-8; its escapes always are, so checking the written text rather than the result
  // gives the same verdict and leaves the bytes of byte escapes out of it.
  bool parse_string(std::string& out, std::optional<ParseError>& error) {
    const std::size_t start = pos_;
    for (;;) {
      if (at_end()) {
        error = this->error("EOF while parsing a string");
        return false;
      }
      const char c = text_[pos_];
      if (c == '"') {
        ++pos_;
        break;
      }
      if (c == '\\') {
        ++pos_;
        if (!escape(out, error)) return false;
        continue;
      }
      // Raw bytes below 0x20, tab and newline included, must be escaped. Bytes of 0x80 and above
      // pass here and meet the UTF-8 check at the end.
      if (static_cast<unsigned char>(c) < 0x20) {
        ++pos_;
        error = this->error("control character (\\u0000-\\u001F) found while parsing a string");
        return false;
      }
      out += c;
      ++pos_;
    }
    // pos_ - 1 leaves out the closing quotation mark.
    if (!is_valid_utf8(text_.substr(start, pos_ - 1 - start))) {
      error = this->error("invalid unicode code point");
      return false;
    }
    return true;
  }

  bool digit_next() const { return !at_end() && peek() >= '0' && peek() <= '9'; }

  // Integers stay integers (unsigned when not negative, signed when negative and in range);
  // a fraction, an exponent, an integer beyond 64 bits or "-0" gives a 64-bit float.
  json parse_number(std::optional<ParseError>& error) {
    const std::size_t start = pos_;
    const bool negative = peek() == '-';
    if (negative) ++pos_;
    if (at_end()) {
      error = this->error("EOF while parsing a value");
      return {};
    }
    const char first = text_[pos_++];
    if (first < '0' || first > '9') {
      error = this->error("invalid number");
      return {};
    }
    // Leading zeros are refused: for "01" the fault is the second digit, at column 2.
    if (first == '0' && digit_next()) {
      error = peek_error("invalid number");
      return {};
    }
    while (digit_next()) ++pos_;
    bool is_float = false;
    if (!at_end() && peek() == '.') {
      ++pos_;
      if (!digit_next()) {
        // "1." runs out of text; "1.x" has a byte that is no digit.
        error = at_end() ? peek_error("EOF while parsing a value") : peek_error("invalid number");
        return {};
      }
      while (digit_next()) ++pos_;
      is_float = true;
    }
    if (!at_end() && (peek() == 'e' || peek() == 'E')) {
      ++pos_;
      if (!at_end() && (peek() == '+' || peek() == '-')) ++pos_;
      if (at_end()) {
        error = this->error("EOF while parsing a value");
        return {};
      }
      const char c = text_[pos_++];
      if (c < '0' || c > '9') {
        error = this->error("invalid number");
        return {};
      }
      while (digit_next()) ++pos_;
      is_float = true;
    }
    const std::string digits(text_.substr(start, pos_ - start));
    if (!is_float) {
      if (const std::optional<json> integer = as_integer(digits, negative)) return *integer;
    }
    // strtod_l sets errno only on a range error, so a stale value must be cleared first.
    errno = 0;
    const double value = c_locale_number(digits);
    // Underflow also sets ERANGE but yields a value no larger than 1 in size. So 1e-400 is read as
    // a tiny or zero float, while 1e400 is refused.
    if (errno == ERANGE && (value > 1.0 || value < -1.0)) {
      error = this->error("number out of range");
      return {};
    }
    return json(value);
  }

  // Read in the C locale whatever the process's locale is: where the decimal mark is a comma,
  // plain strtod would stop at the point of "2.5" and give 2.
  static double c_locale_number(const std::string& digits) {
    // Made once, on first use, and kept for the life of the process; the process's own locale is
    // left as it is.
    static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", locale_t{});
    return strtod_l(digits.c_str(), nullptr, c_locale);
  }

  // Builds the magnitude digit by digit and stops before it would pass UINT64_MAX.
  // 18446744073709551615 fits; 18446744073709551616 gives nothing and is read as a float.
  static std::optional<json> as_integer(const std::string& digits, bool negative) {
    const std::size_t first = negative ? 1 : 0;
    std::uint64_t magnitude = 0;
    for (std::size_t i = first; i < digits.size(); ++i) {
      const auto digit = static_cast<std::uint64_t>(digits[i] - '0');
      if (magnitude > (UINT64_MAX - digit) / 10) return std::nullopt;
      magnitude = magnitude * 10 + digit;
    }
    if (!negative) return json(magnitude);
    // A negative integer may reach 2^63, the size of INT64_MIN. "-0" gives nothing and becomes the
    // float -0.0. For other values, 0 - magnitude wraps, so the cast yields the negative value.
    if (magnitude == 0 || magnitude > std::uint64_t{1} << 63) return std::nullopt;
    return json(static_cast<std::int64_t>(0 - magnitude));
  }
};

}  // namespace

// Only running out of memory is turned into a failure text here; the parser's own faults already
// come back as failures.
Result<nlohmann::json> parse_json(std::string_view text, ByteEscapes escapes) {
  try {
    return Parser(text, escapes).document();
  } catch (const std::bad_alloc&) {
    return fail("out of memory while parsing JSON");
  }
}

}  // namespace lumoq

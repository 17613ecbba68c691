// The JSON form of a FileReport: the eight keys in declared order, no white space.

#include <array>
#include <charconv>
#include <cmath>
#include <string>
#include <string_view>

#include "lumoq/analysis.hpp"
#include "lumoq/json_string.hpp"

namespace lumoq {

namespace {

std::string json_optional(const std::optional<std::string>& text) {
  return text ? json_string_literal(*text) : "null";
}

}  // namespace

// The shortest decimal that reads back as `value`: plain notation while the decimal point lies
// within 16 digits of the first digit (whole values end in ".0"), exponent notation beyond,
// such as 1e16 or 1.5e-7.
std::string json_seconds(double value) {
  if (!std::isfinite(value)) return "null";
  std::array<char, 64> buffer{};
  const auto written = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                     std::chars_format::scientific);
  const std::string_view text(buffer.data(), static_cast<std::size_t>(written.ptr - buffer.data()));
  const auto e = text.find('e');
  std::string_view mantissa = text.substr(0, e);
  const int exponent = std::stoi(std::string(text.substr(e + 1)));
  std::string sign;
  if (mantissa.front() == '-') {
    sign = "-";
    mantissa.remove_prefix(1);
  }
  std::string digits;
  for (const char c : mantissa) {
    if (c != '.') digits.push_back(c);
  }
  const int length = static_cast<int>(digits.size());
  const int point = exponent + 1;  // digits before the decimal point
  // Built by appending: g++ 12 warns falsely (-Wrestrict) about chains of string additions.
  std::string out = sign;
  const auto n = static_cast<std::size_t>(point > 0 ? point : 0);
  if (length <= point && point <= 16) {
    out.append(digits).append(n - digits.size(), '0').append(".0");
  } else if (0 < point && point <= 16) {
    out.append(digits, 0, n).append(".").append(digits, n);
  } else if (-5 < point && point <= 0) {
    out.append("0.").append(static_cast<std::size_t>(-point), '0').append(digits);
  } else {
    out.append(digits, 0, 1);
    if (length > 1) out.append(".").append(digits, 1);
    out.append("e").append(std::to_string(point - 1));
  }
  return out;
}

std::string file_report_json(const FileReport& report) {
  std::string out = "{\"path\":" + json_string_literal(report.path);
  out += ",\"name\":" + json_string_literal(report.name);
  out += ",\"bytes\":" + std::to_string(report.bytes);
  out += ",\"file_sha256\":" + json_string_literal(report.file_sha256);
  out += ",\"audio_sha256\":" + json_optional(report.audio_sha256);
  out += ",\"fingerprint\":" + json_optional(report.fingerprint);
  out += ",\"iscc\":" + json_optional(report.iscc);
  out += ",\"seconds\":" + (report.seconds ? json_seconds(*report.seconds) : std::string("null"));
  out += "}";
  return out;
}

}  // namespace lumoq

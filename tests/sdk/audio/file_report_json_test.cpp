/*
 * Pins the exact JSON text file_report_json writes for a FileReport and json_seconds writes for a
 * duration: key order, string escaping, nulls for unset fields and the shortest decimal that reads
 * back as the same double.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "lumoq/analysis.hpp"

namespace lumoq {
namespace {

TEST(FileReportJson, WritesTheEightKeysInDeclaredOrder) {
  FileReport report;
  report.path = "/music/a \"b\"\\c\n\x01\x7f é.wav";
  report.name = "a.wav";
  // The largest uint64 value is written in full.
  report.bytes = 18446744073709551615ULL;
  report.file_sha256 = "ab";
  report.audio_sha256 = "cd";
  report.fingerprint = "AQIDBA==";
  report.iscc = "ISCC:EIAQAAAAAAAAAAAA";
  report.seconds = 3.0;
  EXPECT_EQ(file_report_json(report),
            "{\"path\":\"/music/a \\\"b\\\"\\\\c\\n\\u0001\x7f é.wav\",\"name\":\"a.wav\","
            "\"bytes\":18446744073709551615,\"file_sha256\":\"ab\",\"audio_sha256\":\"cd\","
            "\"fingerprint\":\"AQIDBA==\",\"iscc\":\"ISCC:EIAQAAAAAAAAAAAA\",\"seconds\":3.0}");
}

TEST(FileReportJson, WritesNullsAndBytesThatAreNotUtf8AsByteEscapes) {
  FileReport report;
  report.path = "bad\xff\xfe.mp3";
  report.name = "bad\xff\xfe.mp3";
  // Unset fields are written as null and bytes as 0.
  report.file_sha256 = "00";
  EXPECT_EQ(file_report_json(report),
            "{\"path\":\"bad\\udcff\\udcfe.mp3\",\"name\":\"bad\\udcff\\udcfe.mp3\",\"bytes\":0,"
            "\"file_sha256\":\"00\",\"audio_sha256\":null,"
            "\"fingerprint\":null,\"iscc\":null,\"seconds\":null}");
  // A NaN duration is null too.
  report.seconds = std::numeric_limits<double>::quiet_NaN();
  EXPECT_TRUE(file_report_json(report).ends_with(",\"seconds\":null}"));
}

TEST(JsonSeconds, WritesTheShortestRoundTripDecimal) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double value;
    const char* text;
  };
  // Whole numbers up to 1e15 are written fixed with a trailing .0; 1e16 and larger, and 1e-6 and
  // smaller, use exponent form; NaN and infinities give null.
  const Case cases[] = {
      {3.0, "3.0"},
      {0.0, "0.0"},
      {240.0, "240.0"},
      {5.573, "5.573"},
      {0.1, "0.1"},
      {1.0 / 3.0, "0.3333333333333333"},
      {61426.0 / 11025.0, "5.571519274376417"},
      {123456.789, "123456.789"},
      {1e15, "1000000000000000.0"},
      {1e16, "1e16"},
      {1.5e17, "1.5e17"},
      {0.00001, "0.00001"},
      {1e-6, "1e-6"},
      {1.5e-7, "1.5e-7"},
      {2.2675736961451248e-10, "2.2675736961451248e-10"},
      {std::numeric_limits<double>::quiet_NaN(), "null"},
      {inf, "null"},
      {-inf, "null"},
  };
  for (const Case& c : cases) EXPECT_EQ(json_seconds(c.value), c.text) << c.text;
}

}  // namespace
}  // namespace lumoq

#include "json/json_text.hpp"

#include <gtest/gtest.h>

#include <string>

namespace lumoq {
namespace {

using json = nlohmann::json;

struct BadText {
  std::string text;
  std::string error;
};

class ParseJsonFailure : public ::testing::TestWithParam<BadText> {};

TEST_P(ParseJsonFailure, NamesTheFaultAndItsPlace) {
  const Result<json> parsed = parse_json(GetParam().text);
  ASSERT_FALSE(parsed.ok()) << GetParam().text;
  EXPECT_EQ(parsed.error(), GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ParseJsonFailure,
    ::testing::Values(BadText{"hello", "expected value at line 1 column 1"},
                      BadText{"{} {}", "trailing characters at line 1 column 4"},
                      BadText{"", "EOF while parsing a value at line 1 column 0"},
                      BadText{"   ", "EOF while parsing a value at line 1 column 3"},
                      BadText{"<html></html>", "expected value at line 1 column 1"},
                      BadText{"[1,\n 2", "EOF while parsing a list at line 2 column 2"},
                      BadText{"[1 2]", "expected `,` or `]` at line 1 column 4"},
                      BadText{"[1,]", "trailing comma at line 1 column 4"},
                      BadText{"{\"a\":1,}", "trailing comma at line 1 column 8"},
                      BadText{"{\"a\" 1}", "expected `:` at line 1 column 6"},
                      BadText{"{1:2}", "key must be a string at line 1 column 2"},
                      BadText{"{\"a\":1", "EOF while parsing an object at line 1 column 6"},
                      BadText{"{\"a\":1 \"b\":2}", "expected `,` or `}` at line 1 column 8"},
                      BadText{"\"abc", "EOF while parsing a string at line 1 column 4"},
                      BadText{"\"a\\x\"", "invalid escape at line 1 column 4"},
                      BadText{"\"a\nb\"",
                              "control character (\\u0000-\\u001F) found while parsing a string at "
                              "line 2 column 0"},
                      BadText{"\"\\udc00\"",
                              "lone leading surrogate in hex escape at line 1 column 7"},
                      BadText{"nul", "EOF while parsing a value at line 1 column 3"},
                      BadText{"nulx", "expected ident at line 1 column 4"},
                      BadText{"01", "invalid number at line 1 column 2"},
                      BadText{"1.", "EOF while parsing a value at line 1 column 2"},
                      BadText{"1.x", "invalid number at line 1 column 3"},
                      BadText{"-x", "invalid number at line 1 column 2"},
                      BadText{"1e400", "number out of range at line 1 column 5"},
                      BadText{"\"\xff\"", "invalid unicode code point at line 1 column 3"}));

TEST(ParseJson, KeepsIntegersApartFromFloats) {
  const Result<json> parsed =
      parse_json(R"([5, -5, 18446744073709551615, 18446744073709551616, 1.0, 2.5e0, -0])");
  ASSERT_TRUE(parsed.ok()) << parsed.error();
  const json& values = *parsed;
  EXPECT_TRUE(values[0].is_number_unsigned());
  EXPECT_EQ(values[1].type(), json::value_t::number_integer);
  EXPECT_EQ(values[1].get<std::int64_t>(), -5);
  EXPECT_TRUE(values[2].is_number_unsigned());
  EXPECT_EQ(values[2].get<std::uint64_t>(), UINT64_MAX);
  EXPECT_TRUE(values[3].is_number_float());  // beyond 64 bits
  EXPECT_TRUE(values[4].is_number_float());
  EXPECT_TRUE(values[5].is_number_float());
  EXPECT_TRUE(values[6].is_number_float());
  EXPECT_EQ(write_json(values), "[5,-5,18446744073709551615,1.8446744073709552e+19,1.0,2.5,-0.0]");
}

TEST(ParseJson, ResolvesEscapesIncludingSurrogatePairs) {
  const Result<json> parsed = parse_json(R"(" \u00e9 \ud83c\udfb5 \" \\ \/ \n ")");
  ASSERT_TRUE(parsed.ok()) << parsed.error();
  EXPECT_EQ(parsed->get<std::string>(), " \xc3\xa9 \xf0\x9f\x8e\xb5 \" \\ / \n ");
}

std::string nested(int levels) {
  return std::string(static_cast<std::size_t>(levels), '[') +
         std::string(static_cast<std::size_t>(levels), ']');
}

TEST(ParseJson, NestsUpTo128Levels) {
  EXPECT_TRUE(parse_json(nested(128)).ok());
  const Result<json> deeper = parse_json(nested(129));
  ASSERT_FALSE(deeper.ok());
  EXPECT_EQ(deeper.error(), "recursion limit exceeded at line 1 column 129");
  EXPECT_FALSE(parse_json(std::string(100000, '[')).ok());  // no stack exhaustion
}

TEST(ParseJson, AllowsWhiteSpaceAroundOneValueAndLastDuplicateKeyWins) {
  const Result<json> parsed = parse_json(" \t\r\n{\"b\":1,\"a\":2,\"b\":3} \n");
  ASSERT_TRUE(parsed.ok()) << parsed.error();
  EXPECT_EQ(write_json(*parsed), R"({"a":2,"b":3})");
}

TEST(WriteJson, WritesKeysInByteOrderCompactly) {
  json value = json::object();
  value["z"] = 1;
  value["\xc3\xa9"] = true;  // above every ASCII key
  value["A"] = nullptr;
  value["a"] = json::array({"x\"\\\n\x01"});
  EXPECT_EQ(write_json(value),
            "{\"A\":null,\"a\":[\"x\\\"\\\\\\n\\u0001\"],\"z\":1,\"\xc3\xa9\":true}");
}

TEST(WriteJson, ReplacesInvalidUtf8InsteadOfThrowing) {
  EXPECT_EQ(write_json(json("a\xff"
                            "b")),
            "\"a\xef\xbf\xbd"
            "b\"");
}

}  // namespace
}  // namespace lumoq

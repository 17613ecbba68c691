// Byte escapes: a string of any bytes (a path on Linux) written to JSON text and read back.

#include "lumoq/json_string.hpp"

#include <gtest/gtest.h>

#include <string>

#include "json/json_text.hpp"

namespace lumoq {
namespace {

using json = nlohmann::json;

struct Mapping {
  std::string bytes;
  std::string written;  // the JSON string literal
};

class ByteEscapeMapping : public ::testing::TestWithParam<Mapping> {};

TEST_P(ByteEscapeMapping, WritesTheBytesAndReadsThemBack) {
  const Mapping& mapping = GetParam();
  EXPECT_EQ(json_string_literal(mapping.bytes), mapping.written);
  EXPECT_EQ(write_json(json(mapping.bytes)), mapping.written);
  const Result<json> read = parse_json(mapping.written, ByteEscapes::read);
  ASSERT_TRUE(read.ok()) << read.error();
  EXPECT_EQ(read->get<std::string>(), mapping.bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, ByteEscapeMapping,
    ::testing::Values(Mapping{"/music/a b #1 100%.wav", R"("/music/a b #1 100%.wav")"},
                      Mapping{"Gr\xc3\xbc\xc3\x9f"
                              "e \xe2\x82\xac \xf0\x9f\x8e\xb5.flac",
                              "\"Gr\xc3\xbc\xc3\x9f"
                              "e \xe2\x82\xac \xf0\x9f\x8e\xb5.flac\""},
                      // Latin-1 "café déjà vu.wav"
                      Mapping{"caf\xe9 d\xe9j\xe0 vu.wav", R"("caf\udce9 d\udce9j\udce0 vu.wav")"},
                      Mapping{"\xff", R"("\udcff")"}, Mapping{"\x80x", R"("\udc80x")"},
                      // The first two bytes of the euro sign, at the end and before other text.
                      Mapping{"a\xe2\x82", R"("a\udce2\udc82")"},
                      Mapping{"\xe2\x82z\xc3\xa9", "\"\\udce2\\udc82z\xc3\xa9\""},
                      // Overlong forms of "/" and an encoded surrogate are no UTF-8 either.
                      Mapping{"\xc0\xaf \xe0\x80\xaf", R"("\udcc0\udcaf \udce0\udc80\udcaf")"},
                      Mapping{"\xed\xa0\x80", R"("\udced\udca0\udc80")"},
                      Mapping{"\xf4\x90\x80\x80", R"("\udcf4\udc90\udc80\udc80")"},
                      Mapping{"q\"\\\n\x01\x7f", R"("q\"\\\n\u0001)"
                                                 "\x7f\""}));

TEST(ByteEscapes, ReadsTheEscapesThePageWrites) {
  // JSON.stringify writes a lone surrogate as \udcXX; other writers may use capitals.
  const Result<json> page =
      parse_json(R"({"path":"/m/caf\udce9.wav","n":"\uDCE9"})", ByteEscapes::read);
  ASSERT_TRUE(page.ok()) << page.error();
  EXPECT_EQ(page->at("path"), "/m/caf\xe9.wav");
  EXPECT_EQ(page->at("n"), "\xe9");
  // A surrogate pair stays the character it encodes.
  EXPECT_EQ(*parse_json(R"("\ud83d\udce9")", ByteEscapes::read), "\xf0\x9f\x93\xa9");
}

struct Refused {
  std::string text;
  ByteEscapes escapes;
  std::string error;
};

class ByteEscapeRefusal : public ::testing::TestWithParam<Refused> {};

TEST_P(ByteEscapeRefusal, KeepsTheReadersErrors) {
  const Result<json> parsed = parse_json(GetParam().text, GetParam().escapes);
  ASSERT_FALSE(parsed.ok()) << GetParam().text;
  EXPECT_EQ(parsed.error(), GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ByteEscapeRefusal,
    ::testing::Values(
        // Without the option a byte escape is a lone surrogate like any other.
        Refused{R"("caf\udce9")", ByteEscapes::refused,
                "lone leading surrogate in hex escape at line 1 column 10"},
        // Below U+DC80 a lone surrogate stands for no byte (bytes under 0x80 are ASCII).
        Refused{R"("\udc41")", ByteEscapes::read,
                "lone leading surrogate in hex escape at line 1 column 7"},
        Refused{R"("\ud800")", ByteEscapes::read,
                "unexpected end of hex escape at line 1 column 8"},
        Refused{R"("\ud800\udce9x)", ByteEscapes::read,
                "EOF while parsing a string at line 1 column 14"},
        // The text itself must still be UTF-8: raw bytes are no escapes.
        Refused{"\"caf\xe9\"", ByteEscapes::read, "invalid unicode code point at line 1 column 6"},
        Refused{"\"\\udce9\xe9\"", ByteEscapes::read,
                "invalid unicode code point at line 1 column 9"}));

}  // namespace
}  // namespace lumoq

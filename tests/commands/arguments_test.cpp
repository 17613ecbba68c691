/*
 * Tests the readers that take typed values out of a command call's arguments. Each error names the
 * key and the command. Type errors quote the offending value: integers and floats are told apart,
 * strings are escaped, and arrays and objects are called sequence and map. Missing keys,
 * non-object arguments, null, and bytes payloads each get their own wording.
 */
#include "commands/arguments.hpp"

#include <gtest/gtest.h>

#include "json/json_text.hpp"

namespace lumoq {
namespace {

using json = nlohmann::json;

Call call_with(std::string command, std::string arguments_json) {
  // value() assumes every argument text in these tests is valid JSON.
  return Call{std::move(command), parse_json(arguments_json).value(), ReplyChannel()};
}

struct TextCase {
  std::string arguments;
  std::string expected;  // the value, or the error text
};

class ReadText : public ::testing::TestWithParam<TextCase> {};

TEST_P(ReadText, ReadsOrNamesTheFault) {
  const Call call = call_with("inspect", GetParam().arguments);
  const Result<std::string> text = read_text(call, "path");
  // One expected string covers both outcomes: the value on success, the error text otherwise.
  EXPECT_EQ(text ? *text : text.error(), GetParam().expected) << GetParam().arguments;
}

// Shared prefix for the wrong-type cases below.
const std::string WRONG = "invalid args `path` for command `inspect`: invalid type: ";

// Arguments that are [] or null report the key as missing rather than a wrong type. Floats always
// print with a fraction: 3.0 stays `3.0`, and 1e21 prints in full as 1000000000000000000000.0.
INSTANTIATE_TEST_SUITE_P(
    Values, ReadText,
    ::testing::Values(
        TextCase{R"({"path":"/a b","other":1})", "/a b"},
        TextCase{R"({})",
                 "invalid args `path` for command `inspect`: command inspect missing required "
                 "key path"},
        TextCase{R"([])",
                 "invalid args `path` for command `inspect`: command inspect missing required "
                 "key path"},
        TextCase{R"(null)",
                 "invalid args `path` for command `inspect`: command inspect missing required "
                 "key path"},
        TextCase{R"({"path":5})", WRONG + "integer `5`, expected a string"},
        TextCase{R"({"path":-5})", WRONG + "integer `-5`, expected a string"},
        TextCase{R"({"path":2.5})", WRONG + "floating point `2.5`, expected a string"},
        TextCase{R"({"path":3.0})", WRONG + "floating point `3.0`, expected a string"},
        TextCase{R"({"path":1e21})",
                 WRONG + "floating point `1000000000000000000000.0`, expected a string"},
        TextCase{R"({"path":true})", WRONG + "boolean `true`, expected a string"},
        TextCase{R"({"path":null})", WRONG + "null, expected a string"},
        TextCase{R"({"path":[]})", WRONG + "sequence, expected a string"},
        TextCase{R"({"path":{}})", WRONG + "map, expected a string"}));

TEST(ReadTextList, ReadsEveryStringInOrder) {
  const Call call = call_with("lookup", R"({"hashes":["b","a"]})");
  const Result<std::vector<std::string>> list = read_text_list(call, "hashes");
  ASSERT_TRUE(list.ok()) << list.error();
  // Order is kept as given; "b" stays before "a".
  EXPECT_EQ(*list, (std::vector<std::string>{"b", "a"}));
}

TEST(ReadTextList, NamesTheArrayOrTheFirstBadElement) {
  const std::string prefix = "invalid args `hashes` for command `lookup`: ";
  // A value that is not an array is described as a whole; inside an array, only the first bad
  // element is named, so ["a",5,true] reports 5 and not true.
  EXPECT_EQ(read_text_list(call_with("lookup", R"({"hashes":"abc"})"), "hashes").error(),
            prefix + "invalid type: string \"abc\", expected a sequence");
  EXPECT_EQ(read_text_list(call_with("lookup", R"({"hashes":["a",5,true]})"), "hashes").error(),
            prefix + "invalid type: integer `5`, expected a string");
  EXPECT_EQ(read_text_list(call_with("lookup", R"({"hash":[]})"), "hashes").error(),
            prefix + "command lookup missing required key hashes");
}

TEST(ReadOptionalText, AbsentAndNullGiveNoValue) {
  // A missing key, a null value and non-object arguments all mean no value rather than an error.
  for (const char* arguments : {R"({})", R"({"fingerprint":null})", R"([1])"}) {
    const Result<std::optional<std::string>> text =
        read_optional_text(call_with("lookup", arguments), "fingerprint");
    ASSERT_TRUE(text.ok()) << arguments;
    EXPECT_FALSE(text->has_value()) << arguments;
  }
  EXPECT_EQ(
      read_optional_text(call_with("lookup", R"({"fingerprint":"x"})"), "fingerprint")->value(),
      "x");
  EXPECT_EQ(
      read_optional_text(call_with("lookup", R"({"fingerprint":"a\"\n"})"), "fingerprint")->value(),
      "a\"\n");
  // A present value of the wrong type is still an error.
  EXPECT_EQ(
      read_optional_text(call_with("lookup", R"({"fingerprint":{}})"), "fingerprint").error(),
      "invalid args `fingerprint` for command `lookup`: invalid type: map, expected a string");
}

TEST(ReadAnyValue, TakesNullButNotAbsence) {
  const Call call = call_with("register", R"({"reservation":null,"x":{"b":1}})");
  const Result<json> null_value = read_any_value(call, "reservation");
  ASSERT_TRUE(null_value.ok());
  EXPECT_TRUE(null_value->is_null());
  // The value comes back unchanged and dumps as compact JSON.
  EXPECT_EQ(read_any_value(call, "x")->dump(), R"({"b":1})");
  // Here only absence fails; null was accepted above.
  EXPECT_EQ(read_any_value(call, "y").error(),
            "invalid args `y` for command `register`: command register missing required key y");
}

TEST(Arguments, BytesPayloadFailsEveryKind) {
  const Call call{"lookup", Bytes{1, 2, 3}, ReplyChannel()};
  const std::string reason =
      "invalid args `k` for command `lookup`: command lookup expected a value for key k but the "
      "IPC call used a bytes payload";
  EXPECT_EQ(read_text(call, "k").error(), reason);
  EXPECT_EQ(read_text_list(call, "k").error(), reason);
  EXPECT_EQ(read_optional_text(call, "k").error(), reason);
  EXPECT_EQ(read_any_value(call, "k").error(), reason);
}

TEST(Arguments, DescribesStringsWithTheirEscapes) {
  const Call call = call_with("lookup", R"({"hashes":"a\"b\\c\n\t\u0001é"})");
  EXPECT_EQ(read_text_list(call, "hashes").error(),
            "invalid args `hashes` for command `lookup`: invalid type: string "
            "\"a\\\"b\\\\c\\n\\t\\u{1}é\", expected a sequence");
}

}  // namespace
}  // namespace lumoq

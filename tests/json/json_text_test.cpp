/*
 * Tests for parse_json and write_json: the exact message and position of each parse failure, which
 * numbers stay integers, number reading under a comma-decimal process locale, escapes, the nesting
 * limit, duplicate keys, and the compact, key-sorted output with byte escapes. CommaDecimalLocale
 * builds a locale with localedef in a temporary directory, points LOCPATH at it, and switches
 * LC_NUMERIC. Its destructor puts the previous locale and LOCPATH back and removes the directory.
 * The locale test skips when that setup fails.
 */
#include "json/json_text.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace lumoq {
namespace {

using json = nlohmann::json;

// One input text and the exact error parse_json must give for it.
struct BadText {
  std::string text;
  std::string error;
};

class ParseJsonFailure : public ::testing::TestWithParam<BadText> {};

// Every case must fail, and the message must match word for word, fault and position alike.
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

// 18446744073709551615 is UINT64_MAX and stays unsigned, while one more becomes a float. A
// fraction, an exponent or a negative zero also makes a float, even when the value is whole.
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
  // Floats keep a float form on output: 1.0 stays "1.0" and -0 becomes "-0.0". The too-large
  // integer comes out as 1.8446744073709552e+19.
  EXPECT_EQ(write_json(values), "[5,-5,18446744073709551615,1.8446744073709552e+19,1.0,2.5,-0.0]");
}

// A process locale whose decimal mark is a comma (as a desktop shell may set from the user's
// settings), built with localedef in a fresh directory; restored when the object goes.
class CommaDecimalLocale {
 public:
  // Each setup step that fails returns early with active_ still false, so the test skips.
  CommaDecimalLocale() {
    char pattern[] = "/tmp/lumoq-locale-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) return;
    dir_ = pattern;
    // Only LC_NUMERIC is defined, with a comma as the decimal point and a dot as the thousands
    // separator.
    std::ofstream(dir_ / "comma.src") << "LC_NUMERIC\ndecimal_point \"<U002C>\"\n"
                                         "thousands_sep \"<U002E>\"\ngrouping 3;3\n"
                                         "END LC_NUMERIC\n";
    if (!define_locale()) return;
    // LOCPATH is saved before it is overwritten so the destructor can restore it. If it was unset,
    // old_path_ stays empty and the variable is unset again.
    const char* const old_path = std::getenv("LOCPATH");
    if (old_path != nullptr) old_path_ = old_path;
    ::setenv("LOCPATH", dir_.c_str(), 1);
    // The name is copied into a std::string at once, because the pointer setlocale returns may be
    // overwritten by the next setlocale call.
    old_locale_ = std::setlocale(LC_NUMERIC, nullptr);
    // "comma" is looked up under LOCPATH, in the directory that localedef wrote.
    active_ = std::setlocale(LC_NUMERIC, "comma") != nullptr;
  }
  ~CommaDecimalLocale() {
    // The old locale is restored before the directory it was loaded from is removed.
    if (!old_locale_.empty()) std::setlocale(LC_NUMERIC, old_locale_.c_str());
    if (old_path_) {
      ::setenv("LOCPATH", old_path_->c_str(), 1);
    } else {
      ::unsetenv("LOCPATH");
    }
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
  }
  CommaDecimalLocale(const CommaDecimalLocale&) = delete;
  CommaDecimalLocale& operator=(const CommaDecimalLocale&) = delete;

  bool active() const { return active_; }

 private:
  // localedef warns about the categories left out (and exits 1) but writes the locale.
  bool define_locale() const {
    // The source file sits beside the output directory "comma" in the same temporary directory.
    const std::string source = (dir_ / "comma.src").string();
    const std::string output = (dir_ / "comma").string();
    std::vector<std::string> args = {"localedef",      "-c",  "-i", source, "-f",
                                     "ANSI_X3.4-1968", output};
    std::vector<char*> argv;
    // argv points into the strings held by args, so args must outlive the spawn.
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // localedef's warnings on stdout and stderr are sent to /dev/null and stay out of the test
    // output.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, "localedef", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // A non-zero result means no child was started, so there is nothing to wait for.
    if (spawned != 0) return false;
    int status = 0;
    ::waitpid(child, &status, 0);
    // The exit status is not used, since localedef exits 1 on its warnings. Success is judged by
    // whether the LC_NUMERIC file was written.
    return std::filesystem::exists(dir_ / "comma" / "LC_NUMERIC");
  }

  // Stays empty when mkdtemp fails, which keeps remove_all from running on an empty path.
  std::filesystem::path dir_;
  std::optional<std::string> old_path_;
  std::string old_locale_;
  bool active_ = false;
};

// Under the comma locale "2.5" must still read as 2.5. 1e-400 underflows to 0.0 and is accepted,
// while 1.5e400 overflows and is refused at column 7, the end of the number.
TEST(ParseJson, ReadsNumbersAlikeWhateverTheProcessLocale) {
  const CommaDecimalLocale locale;
  if (!locale.active()) GTEST_SKIP() << "localedef could not build a comma-decimal locale";
  const Result<json> parsed = parse_json("[2.5,-0.125,1.5e3,1e-400]");
  ASSERT_TRUE(parsed.ok()) << parsed.error();
  EXPECT_EQ((*parsed)[0].get<double>(), 2.5);
  EXPECT_EQ((*parsed)[1].get<double>(), -0.125);
  EXPECT_EQ((*parsed)[2].get<double>(), 1500.0);
  EXPECT_EQ((*parsed)[3].get<double>(), 0.0);
  const Result<json> too_large = parse_json("1.5e400");
  ASSERT_FALSE(too_large.ok());
  EXPECT_EQ(too_large.error(), "number out of range at line 1 column 7");
}

TEST(ParseJson, ResolvesEscapesIncludingSurrogatePairs) {
  const Result<json> parsed = parse_json(R"(" \u00e9 \ud83c\udfb5 \" \\ \/ \n ")");
  ASSERT_TRUE(parsed.ok()) << parsed.error();
  EXPECT_EQ(parsed->get<std::string>(), " \xc3\xa9 \xf0\x9f\x8e\xb5 \" \\ / \n ");
}

// For example, nested(3) gives "[[[]]]".
std::string nested(int levels) {
  return std::string(static_cast<std::size_t>(levels), '[') +
         std::string(static_cast<std::size_t>(levels), ']');
}

// At 129 levels the failure is reported at column 129, the position of the 129th "[".
TEST(ParseJson, NestsUpTo128Levels) {
  EXPECT_TRUE(parse_json(nested(128)).ok());
  const Result<json> deeper = parse_json(nested(129));
  ASSERT_FALSE(deeper.ok());
  EXPECT_EQ(deeper.error(), "recursion limit exceeded at line 1 column 129");
  EXPECT_FALSE(parse_json(std::string(100000, '[')).ok());  // no stack exhaustion
}

// The output shows b holding its last value 3 and the keys sorted.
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

TEST(WriteJson, WritesBytesThatAreNotUtf8AsByteEscapesInsteadOfThrowing) {
  EXPECT_EQ(write_json(json("a\xff"
                            "b")),
            "\"a\\udcff"
            "b\"");
  EXPECT_EQ(write_json(json::object({{"k\xe9", json::array({"\xe9", 1.5, nullptr})}})),
            "{\"k\\udce9\":[\"\\udce9\",1.5,null]}");
}

}  // namespace
}  // namespace lumoq

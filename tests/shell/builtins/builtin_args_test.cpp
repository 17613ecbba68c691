// Reading a built-in command's arguments: what it takes and the texts of what it refuses.

#include "shell/builtins/builtin_args.hpp"

#include <gtest/gtest.h>

namespace lumoq::shell {
namespace {

// Builds one argument object holding a value of every kind and reads each key with the accessor of
// that kind. Each accessor returns something that dereferences to the value, or that tests false
// and carries a failure with a text.
TEST(BuiltinArgs, ValuesAndTheirRefusals) {
  const nlohmann::json value = {{"text", "a"},       {"number", 2.5},   {"rid", 7},
                                {"bytes", {0, 255}}, {"none", nullptr}, {"texts", {"x", 5}},
                                {"flag", true}};
  const BuiltinArgs args("image.new", value);
  EXPECT_EQ(*args.text("text"), "a");
  EXPECT_EQ(*args.number("number"), 2.5);
  EXPECT_EQ(*args.rid("rid"), 7u);
  EXPECT_EQ(*args.bytes("bytes"), (std::vector<std::uint8_t>{0, 255}));
  EXPECT_TRUE(*args.flag("flag"));
  // A key holding null and an absent key both read as an empty optional rather than a failure. any
  // gives a null value for an absent key.
  EXPECT_FALSE(args.optional_text("none")->has_value());
  EXPECT_FALSE(args.optional_rid("absent")->has_value());
  EXPECT_TRUE(args.any("absent").is_null());

  struct Case {
    Failure failure;
    const char* text;
  };
  // Each refusal text names the key and the command, then gives the reason. For texts the array's
  // second element, 5, is the one refused, so the reason quotes that number and not the array.
  const Case cases[] = {
      {args.text("absent").failure(),
       "invalid args `absent` for command `image.new`: command image.new missing required key "
       "absent"},
      {args.text("number").failure(),
       "invalid args `number` for command `image.new`: invalid type: number `2.5`, expected a "
       "string"},
      {args.rid("number").failure(),
       "invalid args `number` for command `image.new`: invalid type: number `2.5`, expected a "
       "resource number"},
      {args.bytes("texts").failure(),
       "invalid args `texts` for command `image.new`: invalid type: string \"x\", expected a byte "
       "from 0 to 255"},
      {args.texts("texts").failure(),
       "invalid args `texts` for command `image.new`: invalid type: number `5`, expected a "
       "string"},
      {args.flag("text").failure(),
       "invalid args `text` for command `image.new`: invalid type: string \"a\", expected a "
       "boolean"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.failure.text, c.text);
  // A value that is not an object refuses every key. A byte of 256 is one above the byte range,
  // and -1 is refused as a resource number.
  EXPECT_FALSE(BuiltinArgs("x.y", nlohmann::json::array()).text("a"));  // not an object
  EXPECT_FALSE(BuiltinArgs("x.y", {{"b", {256}}}).bytes("b"));
  EXPECT_FALSE(BuiltinArgs("x.y", {{"r", -1}}).rid("r"));
}

}  // namespace
}  // namespace lumoq::shell

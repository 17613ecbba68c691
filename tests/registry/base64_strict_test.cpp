/*
 * Checks that decode_base64_strict accepts only padded standard-alphabet text in whole
 * four-character groups, with zero trailing bits, and refuses everything else with an empty
 * optional.
 */
#include "registry/base64_strict.hpp"

#include <gtest/gtest.h>

namespace lumoq {
namespace {

TEST(DecodeBase64Strict, DecodesPaddedStandardText) {
  // Empty text decodes to no bytes, while "====" below, which has padding but no data, is refused.
  EXPECT_EQ(decode_base64_strict(""), Bytes{});
  EXPECT_EQ(decode_base64_strict("Zg=="), (Bytes{'f'}));
  EXPECT_EQ(decode_base64_strict("Zm8="), (Bytes{'f', 'o'}));
  EXPECT_EQ(decode_base64_strict("Zm9v"), (Bytes{'f', 'o', 'o'}));
  // '+' is 62 and '/' is 63, so the bits 111110 111111 111110 111111 regroup into the bytes 0xfb
  // 0xff 0xbf.
  EXPECT_EQ(decode_base64_strict("+/+/"), (Bytes{0xfb, 0xff, 0xbf}));
}

TEST(DecodeBase64Strict, RefusesEverythingElse) {
  // "Zh==" and "Zm9=" are refused because their last data character leaves nonzero bits that the
  // decoded bytes do not use, and "-_8=" because it uses the URL-safe alphabet. Inside this list
  // "Zm9\0" stops at the NUL as a C string, so it only tests a short group.
  for (const char* text : {"Zg", "Zg=", "Zm8", "Zg===", "Z===", "====", "Zm9v\n", " Zm9v", "Zm 9v",
                           "Zm9v====", "Zh==", "Zm9=", "-_8=", "Zg=a", "Z=g=", "Zm9\0"}) {
    EXPECT_FALSE(decode_base64_strict(text).has_value()) << '"' << text << '"';
  }
  // An explicit length of 4 puts the NUL byte itself into the input, which the C-string entry
  // above could not.
  EXPECT_FALSE(decode_base64_strict(std::string_view("Zm9\0", 4)).has_value());
}

}  // namespace
}  // namespace lumoq

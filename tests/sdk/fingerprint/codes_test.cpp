// Fingerprint text (Base64) and the ISCC Audio-Code with its building blocks.

#include <gtest/gtest.h>

#include <vector>

#include "lumoq/fingerprint.hpp"
#include "lumoq/iscc.hpp"

namespace lumoq {
namespace {

// Builds a fingerprint of `count` copies of one word, so a test can state a pattern such as 12
// words of all ones.
std::vector<std::uint32_t> repeated(std::size_t count, std::uint32_t word) {
  return std::vector<std::uint32_t>(count, word);
}

// Takes `a` by value so it can append `b` to its own copy and return it without changing the
// caller's vector.
std::vector<std::uint32_t> joined(std::vector<std::uint32_t> a,
                                  const std::vector<std::uint32_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Bytes are taken lowest first, so 0x04030201 gives 01 02 03 04. The first three bytes fill one
// four-character Base64 group, and the lone fourth byte needs two '=' pads.
TEST(FingerprintText, OneWordIsLittleEndian) {
  const std::vector<std::uint32_t> words = {0x04030201};
  EXPECT_EQ(fingerprint_text(words), "AQIDBA==");
}

TEST(FingerprintText, KnownBytesAcrossGroups) {
  // Bytes 01 02 03 04 FF FE FD FC: the second Base64 group mixes bytes of both words.
  const std::vector<std::uint32_t> words = {0x04030201, 0xFCFDFEFF};
  EXPECT_EQ(fingerprint_text(words), "AQIDBP/+/fw=");
}

// Each word is 4 bytes, so the text length is 4·ceil(4n/3). For example, 2 words are 8 bytes,
// which fill three groups for 12 characters, and 8 mod 3 = 2 leaves one pad. 25 words are 100
// bytes, which fill 34 groups for 136 characters, and 100 mod 3 = 1 leaves two pads.
TEST(FingerprintText, LengthAndPaddingFollowTheWordCount) {
  struct Case {
    std::size_t words;
    std::size_t length;
    std::size_t pads;
  };
  for (const Case c : {Case{0, 0, 0}, Case{1, 8, 2}, Case{2, 12, 1}, Case{3, 16, 0},
                       Case{24, 128, 0}, Case{25, 136, 2}, Case{26, 140, 1}}) {
    const std::string text = fingerprint_text(repeated(c.words, 0xFFFFFFFF));
    EXPECT_EQ(text.size(), c.length) << c.words;
    // Counts the trailing '=' characters. For empty text `find_last_not_of` returns npos, so the
    // next check uses 0 for zero words instead of this unsigned result.
    const std::size_t pads = text.size() - text.find_last_not_of('=') - 1;
    EXPECT_EQ(c.words == 0 ? 0 : pads, c.pads) << c.words;
  }
}

TEST(IsccAudioCode, PublishedCases) {
  struct Case {
    std::vector<std::uint32_t> words;
    const char* code;
  };
  // The cases cover an empty fingerprint, a constant one, and two whose ones and zeros switch at
  // different points of the word list.
  const std::vector<Case> cases = {
      {{}, "ISCC:EIAQAAAAAAAAAAAA"},
      {repeated(24, 0x12345678), "ISCC:EIARENCWPAJDIVTY"},
      {joined(repeated(12, 0x00000000), repeated(12, 0xFFFFFFFF)), "ISCC:EIA7777774AAAAAA"},
      {joined(repeated(12, 0xFFFFFFFF), repeated(13, 0x00000000)), "ISCC:EIAQAAAAAD777777"},
  };
  for (const Case& c : cases) {
    // The word count is streamed on failure so the failing case can be told apart.
    const std::string code = iscc_audio_code(c.words);
    EXPECT_EQ(code, c.code) << c.words.size();
  }
}

TEST(IsccAudioCode, AlwaysTwentyOneCharactersWithTheAudioHeader) {
  // The words are `i` times a fixed multiplier, truncated to 32 bits, to give varied inputs of
  // each length, including none.
  for (std::size_t n : {0u, 1u, 2u, 5u, 24u, 100u}) {
    std::vector<std::uint32_t> words;
    for (std::size_t i = 0; i < n; ++i)
      words.push_back(static_cast<std::uint32_t>(i * 2654435761u));
    const std::string code = iscc_audio_code(words);
    ASSERT_EQ(code.size(), 21u);
    EXPECT_EQ(code.substr(0, 8), "ISCC:EIA");
    // The ninth character is limited to this subset of the Base32 alphabet whatever the words are.
    EXPECT_NE(std::string("QRSTUVWXYZ234567").find(code[8]), std::string::npos);
  }
}

TEST(IsccAudioCode, PartOneComesFromTheFirstQuarterOnly) {
  // 29 words: the first quarter is words 0 to 7. Ones there and zeros after give part 0 zero
  // (8 of 29) and part 1 all ones.
  const std::string code = iscc_audio_code(joined(repeated(8, 0xFFFFFFFF), repeated(21, 0)));
  // Same code as the published 12-ones and 13-zeros case, since the first quarter again holds only
  // ones.
  EXPECT_EQ(code, "ISCC:EIAQAAAAAD777777");
  // With 9 leading ones word 8 lies outside the quarter and does not change part 1.
  EXPECT_EQ(iscc_audio_code(joined(repeated(9, 0xFFFFFFFF), repeated(20, 0))), code);
}

// A bit is set when its count of ones reaches half the groups. With two groups, 1 of 2 is enough;
// with three groups, 1 of 3 is not, while 2 of 3 is.
TEST(SimhashWords, HalfSetsTheBitOnlyForEvenCounts) {
  const Group ones = word_group(0xFFFFFFFF);
  const Group zero = word_group(0);
  const std::vector<Group> even = {ones, zero};
  const std::vector<Group> odd = {ones, zero, zero};
  const std::vector<Group> majority = {ones, ones, zero};
  EXPECT_EQ(simhash_words(even), ones);
  EXPECT_EQ(simhash_words(odd), zero);
  EXPECT_EQ(simhash_words(majority), ones);
}

TEST(SimhashWords, BitPositionsFollowTheWord) {
  // Bit 31 and bit 0 are each set in 2 of 3 groups and survive; bit 8 is set in only 1 of 3 and is
  // dropped, leaving 0x80000001.
  const std::vector<Group> groups = {word_group(0x80000001), word_group(0x80000100),
                                     word_group(0x00000001)};
  EXPECT_EQ(simhash_words(groups), word_group(0x80000001));
  // The word's bytes land in the group most significant first.
  EXPECT_EQ(word_group(0x12345678), (Group{0x12, 0x34, 0x56, 0x78}));
}

TEST(DivideWords, QuarterSizes) {
  // A single 29-element source is sliced to each length, so run pointers can be checked against
  // its storage.
  const std::vector<Group> groups(29);
  struct Case {
    std::size_t len;
    std::vector<std::size_t> sizes;
  };
  // The remainder goes one apiece to the leading runs. For example, 29 = 4·7 + 1 gives 8,7,7,7,
  // and 3 gives 1,1,1,0.
  for (const Case& c : {Case{24, {6, 6, 6, 6}}, Case{25, {7, 6, 6, 6}}, Case{26, {7, 7, 6, 6}},
                        Case{27, {7, 7, 7, 6}}, Case{28, {7, 7, 7, 7}}, Case{29, {8, 7, 7, 7}},
                        Case{3, {1, 1, 1, 0}}, Case{0, {0, 0, 0, 0}}}) {
    const auto runs = divide_words(4, std::span<const Group>(groups).first(c.len));
    ASSERT_EQ(runs.size(), 4u);
    std::size_t start = 0;
    for (std::size_t i = 0; i < 4; ++i) {
      EXPECT_EQ(runs[i].size(), c.sizes[i]) << c.len << " run " << i;
      if (!runs[i].empty()) {
        // Each non-empty run must view the source in place, starting where the previous run ended;
        // the pointers of empty runs are not checked.
        EXPECT_EQ(runs[i].data(), groups.data() + start);
      }
      start += runs[i].size();
    }
  }
}

TEST(WordsToBytes, PartsInTurn) {
  const std::vector<Group> parts = {word_group(0x01020304), word_group(0xA0B0C0D0)};
  // Each part's bytes follow the previous part's, in part order.
  EXPECT_EQ(words_to_bytes(parts),
            (std::vector<std::uint8_t>{0x01, 0x02, 0x03, 0x04, 0xA0, 0xB0, 0xC0, 0xD0}));
}

}  // namespace
}  // namespace lumoq

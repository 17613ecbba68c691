// A FLAC file may end in an ID3v1 tag, 128 bytes from "TAG", written by taggers after the last
// frame. The tag is not audio: the file's record is that of the same file without it, but for
// its length and file hash. Any other bytes after the last frame are still damage, and audio
// whose last 128 bytes merely start with "TAG" is decoded whole.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "audio_fixtures.hpp"
#include "lumoq/analysis.hpp"
#include "lumoq/audio_hash.hpp"
#include "lumoq/flac_decoder.hpp"

namespace lumoq {
namespace {

using testing::Bytes;
using testing::TempDir;

Bytes id3v1_tag() {
  Bytes tag = {'T', 'A', 'G'};
  for (int i = 0; i < 125; ++i) tag.push_back(static_cast<unsigned char>('a' + i % 26));
  return tag;
}

Bytes appended(Bytes flac, const Bytes& tail) {
  flac.insert(flac.end(), tail.begin(), tail.end());
  return flac;
}

Bytes encoded_song(const TempDir& dir) {
  const auto signal = testing::test_signal(6 * 44100, 2, 44100);
  const std::string path = dir.path("encoded.flac");
  testing::write_flac(path, std::vector<std::int32_t>(signal.begin(), signal.end()), 2, 16, 44100);
  return testing::read_bytes(path);
}

TEST(FlacId3v1, ATaggedFileHasTheRecordOfTheUntaggedOne) {
  const TempDir dir;
  const Bytes song = encoded_song(dir);
  const auto untagged = analyse_file(dir.write("song.flac", song));
  const auto tagged = analyse_file(dir.write("tagged.flac", appended(song, id3v1_tag())));
  ASSERT_TRUE(untagged.ok()) << untagged.error();
  ASSERT_TRUE(tagged.ok()) << tagged.error();
  ASSERT_TRUE(untagged->fingerprint);
  EXPECT_EQ(tagged->audio_sha256, untagged->audio_sha256);
  EXPECT_EQ(tagged->fingerprint, untagged->fingerprint);
  EXPECT_EQ(tagged->iscc, untagged->iscc);
  EXPECT_EQ(tagged->seconds, untagged->seconds);
  EXPECT_EQ(tagged->bytes, untagged->bytes + 128);
  EXPECT_NE(tagged->file_sha256, untagged->file_sha256);
  // The audio hash on its own checks the MD5 signature, and agrees.
  EXPECT_EQ(audio_content_hash(dir.path("tagged.flac")).value(), untagged->audio_sha256);
}

// Without a sample count or a signature in STREAMINFO only the tag's place tells it from audio.
TEST(FlacId3v1, AStreamThatDeclaresNothingStillKeepsEveryFrame) {
  const TempDir dir;
  const std::vector<testing::ConstantFrame> frames = {{0, 4000, 700}, {1, 4000, -700}};
  const Bytes flac = testing::constant_flac(44100, 1, 0, frames);
  const auto tagged = testing::decode_flac(dir.write("tagged.flac", appended(flac, id3v1_tag())));
  ASSERT_TRUE(tagged.ok()) << tagged.error();
  EXPECT_EQ(tagged->size(), 8000u);
  EXPECT_EQ(tagged->back(), -700);
}

// Audio whose last 128 bytes begin with "TAG" is no tag: it is read to its end. Full-scale 8-bit
// noise is stored verbatim, one byte per sample just before the frame's 2-byte checksum, so the
// samples 126 before the end are the file's bytes 128 before its end.
TEST(FlacId3v1, AudioThatEndsLikeATagIsDecodedWhole) {
  const TempDir dir;
  std::vector<std::int32_t> noise(3 * 4096 + 1000);
  std::uint32_t seed = 12345;
  for (std::int32_t& sample : noise) {
    seed = seed * 1664525u + 1013904223u;
    sample = static_cast<std::int32_t>(seed >> 24) - 128;
  }
  const std::size_t at = noise.size() - 126;
  noise[at] = 'T';
  noise[at + 1] = 'A';
  noise[at + 2] = 'G';
  const std::string path = dir.path("noise.flac");
  testing::write_flac(path, noise, 1, 8, 44100);
  const Bytes flac = testing::read_bytes(path);
  ASSERT_EQ(std::string(flac.end() - 128, flac.end() - 125), "TAG") << "no fixture for the case";
  for (const bool declared : {true, false}) {
    SCOPED_TRACE(declared ? "count and signature" : "no count, no signature");
    Bytes bytes = flac;
    if (!declared) {  // STREAMINFO's 36-bit sample count, then its MD5, all zero
      bytes[21] &= 0xF0;
      std::fill(bytes.begin() + 22, bytes.begin() + 42, 0);
    }
    const auto decoded = testing::decode_flac(dir.write("ends-like-a-tag.flac", bytes));
    ASSERT_TRUE(decoded.ok()) << decoded.error();
    EXPECT_EQ(*decoded, noise);
  }
}

TEST(FlacId3v1, OtherBytesAfterTheLastFrameAreDamage) {
  const TempDir dir;
  const Bytes song = encoded_song(dir);
  Bytes not_tag = id3v1_tag();
  not_tag[0] = 'X';
  Bytes short_tag = id3v1_tag();
  short_tag.pop_back();
  const Bytes long_tag = appended(id3v1_tag(), {'!'});
  const Bytes after_a_byte = appended({0}, id3v1_tag());
  const Bytes two_tags = appended(id3v1_tag(), id3v1_tag());
  struct Case {
    const char* name;
    Bytes tail;
  };
  const Case cases[] = {
      {"128 bytes, not from TAG", not_tag},
      {"TAG and 124 bytes", short_tag},
      {"TAG and 126 bytes", long_tag},
      {"a byte before the tag", after_a_byte},
      {"two tags", two_tags},
  };
  for (const Case& c : cases) {
    const std::string path = dir.write("tail.flac", appended(song, c.tail));
    const auto report = analyse_file(path);
    ASSERT_FALSE(report.ok()) << c.name;
    EXPECT_EQ(report.error(), "damaged FLAC: lost sync with the stream") << c.name;
    const auto hash = audio_content_hash(path);
    ASSERT_FALSE(hash.ok()) << c.name;
    EXPECT_EQ(hash.error(), report.error()) << c.name;
  }
}

}  // namespace
}  // namespace lumoq

// Every reader that opens a file by path refuses a named pipe, a socket or a device at once and
// reads nothing from it: the analysis takes the path's metadata first, but the path may be
// swapped for a pipe before any of its three opens.

#include "support/special_files.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>

#include "audio_fixtures.hpp"
#include "lumoq/analysis.hpp"
#include "lumoq/audio_hash.hpp"
#include "lumoq/flac_decoder.hpp"
#include "lumoq/read_only_file.hpp"
#include "lumoq/sha256.hpp"
#include "lumoq/wav_reader.hpp"

namespace lumoq {
namespace {

// The error text of one open by path, or "" when it opened.
using Opener = std::function<std::string(const std::string&)>;

template <class T>
std::string error_of(const Result<T>& result) {
  return result ? std::string() : result.error();
}

TEST(SpecialFiles, EveryReaderRefusesThemAtOnce) {
  const testing::TempDir dir;
  const testing::SpecialFiles flac_named(dir, ".flac");
  const testing::SpecialFiles wav_named(dir, ".wav");
  struct Case {
    const char* reader;
    const testing::SpecialFiles& files;
    Opener open;
    std::string before;  // the reader's own words before the refusal
  };
  const Case cases[] = {
      {"ReadOnlyFile", flac_named,
       [](const std::string& p) { return error_of(ReadOnlyFile::open(p)); }, ""},
      {"file hash", flac_named, [](const std::string& p) { return error_of(file_sha256(p)); },
       "cannot open {}: "},
      {"FLAC decoder", flac_named,
       [](const std::string& p) { return error_of(FlacDecoder::open(p)); }, ""},
      {"WAV reader", wav_named, [](const std::string& p) { return error_of(WavReader::open(p)); },
       ""},
      {"audio hash", flac_named,
       [](const std::string& p) { return error_of(audio_content_hash(p)); },
       "not a FLAC file we can read: "},
      {"audio hash", wav_named,
       [](const std::string& p) { return error_of(audio_content_hash(p)); },
       "not a WAV file we can read: "},
  };
  for (const Case& c : cases) {
    for (const testing::SpecialFile& file : c.files.all()) {
      SCOPED_TRACE(std::string(c.reader) + " of " + file.path);
      const auto error =
          c.files.within(std::chrono::minutes(2), [&c, &file] { return c.open(file.path); });
      ASSERT_TRUE(error) << "the open waited";
      std::string before = c.before;
      if (const auto at = before.find("{}"); at != std::string::npos) {
        before.replace(at, 2, file.path);
      }
      EXPECT_EQ(*error, before + testing::not_a_file_text(file));
    }
  }
}

TEST(SpecialFiles, TheAnalysisRefusesThemByTheirMetadata) {
  const testing::TempDir dir;
  const testing::SpecialFiles special(dir, ".flac");
  for (const testing::SpecialFile& file : special.all()) {
    const auto report =
        special.within(std::chrono::minutes(2), [&file] { return analyse_file(file.path); });
    ASSERT_TRUE(report) << file.path << ": the analysis waited";
    ASSERT_FALSE(report->ok()) << file.path;
    EXPECT_EQ(report->error(), file.path + " is not a file");
  }
}

TEST(SpecialFiles, ARegularFileOpensAndReadsAsBefore) {
  const testing::TempDir dir;
  const std::string path = dir.write("plain.bin", "some bytes");
  auto file = ReadOnlyFile::open(path);
  ASSERT_TRUE(file.ok()) << file.error();
  unsigned char buffer[32];
  const auto got = file->read_full(buffer);
  ASSERT_TRUE(got.ok()) << got.error();
  EXPECT_EQ(std::string(buffer, buffer + *got), "some bytes");
  EXPECT_EQ(file->size().value(), 10u);
}

}  // namespace
}  // namespace lumoq

#include "commands/file_reading.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

#include "support/special_files.hpp"
#include "support/temp_dir.hpp"

namespace lumoq {
namespace {

void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

TEST(FileSteps, RefuseAPathWithANulByte) {
  const testing::TempDir dir;
  const std::string real = dir.path("a");
  write_file(real, "bytes");
  // Cut at the NUL, the path would name the existing file "a".
  const std::string path = real + std::string(1, '\0') + "b";
  const Result<std::uint64_t> length = file_length(path);
  ASSERT_FALSE(length.ok());
  EXPECT_EQ(length.error(), "the path contains a NUL byte");
  const Result<Bytes> bytes = read_whole_file(path, 5, 10, "too long");
  ASSERT_FALSE(bytes.ok());
  EXPECT_EQ(bytes.error(), "the path contains a NUL byte");
}

TEST(ReadWholeFile, ReadsToTheEndEvenWhenLongerThanExpected) {
  const testing::TempDir dir;
  const std::string path = dir.path("grown.bin");
  write_file(path, "0123456789");
  const Result<Bytes> bytes = read_whole_file(path, 3, 10, "too long");
  ASSERT_TRUE(bytes.ok()) << bytes.error();
  EXPECT_EQ(std::string(bytes->begin(), bytes->end()), "0123456789");
}

TEST(ReadWholeFile, StopsAFileThatGrewBeyondTheLimit) {
  const testing::TempDir dir;
  const std::string path = dir.path("grown.bin");
  write_file(path, "0123456789");
  // Its length was 5 when it was checked; it now yields 10, beyond the limit of 9.
  const Result<Bytes> bytes = read_whole_file(path, 5, 9, "too long");
  ASSERT_FALSE(bytes.ok());
  EXPECT_EQ(bytes.error(), "too long");
}

// Both steps refuse at once what is not a regular file; the read does so too when the path was
// swapped for one after its length was taken.
TEST(FileSteps, RefuseWhatIsNotAFileWithoutReadingIt) {
  const testing::TempDir dir;
  const testing::SpecialFiles special(dir, "");
  for (const testing::SpecialFile& file : special.all()) {
    const Result<std::uint64_t> length = file_length(file.path);
    ASSERT_FALSE(length.ok()) << file.path;
    EXPECT_EQ(length.error(), testing::not_a_file_text(file));
    const auto bytes = special.within(std::chrono::minutes(2), [&file] {
      return read_whole_file(file.path, 0, 1000, "too long");
    });
    ASSERT_TRUE(bytes) << file.path << ": the read waited";
    ASSERT_FALSE(bytes->ok()) << file.path;
    EXPECT_EQ(bytes->error(), testing::not_a_file_text(file));
  }
  const std::string regular = dir.path("regular.bin");
  write_file(regular, "bytes");
  EXPECT_EQ(file_length(regular).value(), 5u);
  const Result<Bytes> bytes = read_whole_file(regular, 5, 10, "too long");
  ASSERT_TRUE(bytes.ok()) << bytes.error();
  EXPECT_EQ(std::string(bytes->begin(), bytes->end()), "bytes");
}

}  // namespace
}  // namespace lumoq

#include "commands/file_reading.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <thread>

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

TEST(ReadWholeFile, HoldsAPipeToTheLimit) {
  const testing::TempDir dir;
  const std::string path = dir.path("pipe");
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  std::signal(SIGPIPE, SIG_IGN);  // the writer's end breaks when the reader stops
  std::thread writer([path] {
    std::ofstream pipe(path, std::ios::binary);
    pipe << std::string(1 << 20, 'x');  // stops with a broken pipe once the reader gives up
  });
  // A pipe's metadata length is 0; what it yields is still bounded.
  const Result<Bytes> bytes = read_whole_file(path, 0, 1000, "too long");
  writer.join();
  ASSERT_FALSE(bytes.ok());
  EXPECT_EQ(bytes.error(), "too long");
}

}  // namespace
}  // namespace lumoq

// "inspect" and "read_audio" through the dispatcher, on real files.
#include "commands/file_commands.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "commands/call_recorder.hpp"
#include "commands/dispatch.hpp"
#include "lumoq/analysis.hpp"
#include "runtime/runtime.hpp"
#include "support/special_files.hpp"
#include "support/temp_dir.hpp"

namespace lumoq {
namespace {

using testing::ReplyLog;
using json = nlohmann::json;

class FileCommands : public ::testing::Test {
 protected:
  // Each call must be taken by the dispatcher and must have exactly one reply logged when the
  // first arrives; the reply, or nullopt after the ceiling, is handed back.
  std::optional<Reply> call(const std::string& command, const json& arguments) {
    const auto log = std::make_shared<ReplyLog>();
    EXPECT_TRUE(handle_invoke(testing::make_call(command, arguments, log), runtime_, context_));
    std::optional<Reply> reply = log->wait();
    EXPECT_EQ(log->count(), 1u);
    return reply;
  }
  std::optional<Reply> read_audio(const std::string& path) {
    return call("read_audio", json{{"path", path}});
  }

  void write_file(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  // ftruncate grows an empty file to length without writing, so even a 1 GiB file takes almost no
  // disk space and reads as zeros.
  void sparse_file(const std::string& path, std::uint64_t length) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(length)), 0);
    ::close(fd);
  }

  Runtime runtime_;
  std::shared_ptr<const CommandContext> context_ = std::make_shared<CommandContext>();
  testing::TempDir dir_;
};

// Points to the bytes of a RawReply, or is null for no reply or for another form, so the ASSERT_NE
// checks can print error_text to show what came instead.
const Bytes* raw_bytes(const std::optional<Reply>& reply) {
  return reply ? std::get_if<RawReply>(&*reply) ? &std::get<RawReply>(*reply).bytes : nullptr
               : nullptr;
}

TEST_F(FileCommands, ReadAudioAnswersTheBytesUnchanged) {
  const std::string path = dir_.path("clip.mp3");
  // Passing the length keeps the embedded NUL and the bytes after it, which construction from the
  // literal alone would cut off.
  const std::string content("ID3\0\x01\xff\n", 7);
  write_file(path, content);
  const std::optional<Reply> reply = read_audio(path);
  ASSERT_NE(raw_bytes(reply), nullptr) << testing::error_text(reply);
  EXPECT_EQ(std::string(raw_bytes(reply)->begin(), raw_bytes(reply)->end()), content);
}

TEST_F(FileCommands, ReadAudioAnswersAnEmptyFileWithNoBytes) {
  const std::string path = dir_.path("empty.aiff");
  write_file(path, "");
  const std::optional<Reply> reply = read_audio(path);
  ASSERT_NE(raw_bytes(reply), nullptr) << testing::error_text(reply);
  EXPECT_TRUE(raw_bytes(reply)->empty());
}

// Boundary: a file of exactly MAX_READ_BYTES is answered in full, and one byte more is refused
// with the size error.
TEST_F(FileCommands, ReadAudioTakesExactly1GiBAndRefusesOneByteMore) {
  const std::string exact = dir_.path("exact.bin");
  sparse_file(exact, MAX_READ_BYTES);
  {
    const std::optional<Reply> reply = read_audio(exact);
    ASSERT_NE(raw_bytes(reply), nullptr) << testing::error_text(reply);
    EXPECT_EQ(raw_bytes(reply)->size(), MAX_READ_BYTES);
  }
  const std::string over = dir_.path("over.bin");
  sparse_file(over, MAX_READ_BYTES + 1);
  EXPECT_EQ(testing::error_text(read_audio(over)), "this file is over 1 GB");
}

// The error is the system's message followed by its errno as "(os error N)": 2 for a missing file
// and 21 for a directory.
TEST_F(FileCommands, ReadAudioNamesTheSystemError) {
  EXPECT_EQ(testing::error_text(read_audio(dir_.path("missing.wav"))),
            "No such file or directory (os error 2)");
  EXPECT_EQ(testing::error_text(read_audio(dir_.root().string())), "Is a directory (os error 21)");
}

// A named pipe with no writer would hold a blocking thread for good, /dev/zero would be read to
// the limit: both commands refuse them, and a socket, before reading anything.
TEST_F(FileCommands, BothCommandsRefuseWhatIsNotAFileAtOnce) {
  const testing::SpecialFiles special(dir_, ".wav");
  for (const testing::SpecialFile& file : special.all()) {
    const std::optional<Reply> read = read_audio(file.path);
    if (!read) special.release_pipe();  // fail, and let the stuck blocking thread end
    EXPECT_EQ(testing::error_text(read), testing::not_a_file_text(file));
    const std::optional<Reply> inspected = call("inspect", json{{"path", file.path}});
    if (!inspected) special.release_pipe();
    // The inspect refusal differs from read_audio's because it names the path.
    EXPECT_EQ(testing::error_text(inspected), file.path + " is not a file");
  }
}

TEST_F(FileCommands, ReadAudioFollowsASymbolicLink) {
  const std::string target = dir_.path("target.ogg");
  write_file(target, "target bytes");
  const std::string link = dir_.path("link.ogg");
  std::filesystem::create_symlink(target, link);
  const std::optional<Reply> reply = read_audio(link);
  ASSERT_NE(raw_bytes(reply), nullptr) << testing::error_text(reply);
  EXPECT_EQ(std::string(raw_bytes(reply)->begin(), raw_bytes(reply)->end()), "target bytes");

  // A link to a file over the limit is judged by the target's length.
  const std::string big = dir_.path("big.bin");
  // Sparse as well, so the link case costs no real gigabyte on disk.
  sparse_file(big, MAX_READ_BYTES + 1);
  const std::string big_link = dir_.path("big-link.bin");
  std::filesystem::create_symlink(big, big_link);
  EXPECT_EQ(testing::error_text(read_audio(big_link)), "this file is over 1 GB");
}

// The expected report comes straight from analyse_file on an empty file, so this checks that
// inspect returns that report's JSON unchanged.
TEST_F(FileCommands, InspectAnswersTheFileReport) {
  const std::string path = dir_.path("notes.txt");
  write_file(path, "");
  const Result<FileReport> expected = analyse_file(path);
  ASSERT_TRUE(expected.ok()) << expected.error();
  const std::optional<Reply> reply = call("inspect", json{{"path", path}});
  EXPECT_EQ(testing::json_text(reply), file_report_json(*expected));
  EXPECT_NE(testing::json_text(reply).find("\"bytes\":0,"), std::string::npos);
}

// The analysis error for a missing file must reach the reply word for word.
TEST_F(FileCommands, InspectPassesTheAnalysisErrorOn) {
  const std::string path = dir_.path("missing.wav");
  const Result<FileReport> expected = analyse_file(path);
  ASSERT_FALSE(expected.ok());
  EXPECT_EQ(testing::error_text(call("inspect", json{{"path", path}})), expected.error());
}

// A wrongly typed path and a missing path both fail before any file step, with the argument and
// the command named in the error.
TEST_F(FileCommands, ArgumentErrorsComeFirst) {
  EXPECT_EQ(testing::error_text(call("read_audio", json{{"path", 5}})),
            "invalid args `path` for command `read_audio`: invalid type: integer `5`, expected a "
            "string");
  EXPECT_EQ(testing::error_text(call("inspect", json::object())),
            "invalid args `path` for command `inspect`: command inspect missing required key path");
}

}  // namespace
}  // namespace lumoq

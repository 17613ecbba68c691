// Runs the lumoq-inspect tool as a separate process.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "audio_fixtures.hpp"
#include "lumoq/analysis.hpp"

#ifdef LUMOQ_INSPECT_PATH

namespace lumoq {
namespace {

using testing::TempDir;

// The exit status of one run, or -1 when it did not exit normally, with stdout and stderr read
// back as text.
struct ToolRun {
  int status;
  std::string out;
  std::string err;
};

ToolRun run_inspect(const TempDir& dir, const std::string& arguments) {
  const std::string out = dir.path("stdout"), err = dir.path("stderr");
  // Only the tool path and the two redirect targets are quoted; arguments reach the shell as
  // given, so callers quote each path themselves and "a b" stays two arguments.
  const std::string command =
      std::string("'") + LUMOQ_INSPECT_PATH + "' " + arguments + " >'" + out + "' 2>'" + err + "'";
  const int raw = std::system(command.c_str());
  const auto text = [](const std::string& path) {
    const auto bytes = testing::read_bytes(path);
    return std::string(bytes.begin(), bytes.end());
  };
  // WEXITSTATUS is used only when WIFEXITED holds; a run ended by a signal gives -1.
  return ToolRun{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, text(out), text(err)};
}

TEST(LumoqInspect, PrintsTheReportAsOneLine) {
  const TempDir dir;
  const std::string wav =
      dir.write("tone.wav", testing::wav_file({testing::kTagPcm, 1, 8000, 16},
                                              testing::pcm16(testing::test_signal(8000, 1, 8000))));
  const ToolRun run = run_inspect(dir, "'" + wav + "'");
  EXPECT_EQ(run.status, 0);
  // stdout must be exactly the library's JSON for the same analysis plus one newline.
  EXPECT_EQ(run.out, file_report_json(*analyse_file(wav)) + "\n");
  EXPECT_TRUE(run.out.find("\"seconds\":1.0}") != std::string::npos) << run.out;
  EXPECT_EQ(run.err, "");
}

TEST(LumoqInspect, ReportsErrorsAndUsage) {
  const TempDir dir;
  const std::string missing = dir.path("missing.wav");
  const ToolRun failed = run_inspect(dir, "'" + missing + "'");
  EXPECT_EQ(failed.status, 1);
  EXPECT_EQ(failed.out, "");
  EXPECT_EQ(failed.err, "cannot read " + missing + ": No such file or directory (os error 2)\n");

  // No argument and two arguments both give the usage line and exit status 2.
  for (const char* arguments : {"", "a b"}) {
    const ToolRun usage = run_inspect(dir, arguments);
    EXPECT_EQ(usage.status, 2);
    EXPECT_EQ(usage.err, "usage: lumoq-inspect PATH\n");
  }
}

}  // namespace
}  // namespace lumoq

#endif

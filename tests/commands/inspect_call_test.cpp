// "inspect" as the program runs it, in a process of its own (lumoq-inspect-call) under
// address-space limits: running out of memory, in the run time's threads or in the analysis,
// ends with the call's one reply and a normal exit, never with an abort or a hang.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <regex>
#include <string>
#include <vector>

#include "support/hang_ceiling.hpp"
#include "support/limited_child.hpp"
#include "support/temp_dir.hpp"

namespace lumoq {
namespace {

using testing::ChildRun;
using testing::run_child;
using testing::TempDir;

constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;
constexpr auto kChildDeadline = testing::HANG_CEILING;

// lumoq-inspect-call on `input` with its address space limited to `limit` bytes.
ChildRun inspect_call(const TempDir& dir, const std::string& input, std::uint64_t limit) {
  return run_child(dir, LUMOQ_INSPECT_CALL_PATH, input, limit, kChildDeadline);
}

// A WAV header and an hour of 44.1 kHz stereo silence that the file system keeps as a hole.
std::string hour_of_silence(const TempDir& dir) {
  constexpr std::uint32_t kData = 44100u * 3600u * 4u;
  std::string header(44, '\0');
  const auto put = [&header](std::size_t at, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) header[at + i] = static_cast<char>(value >> (8 * i));
  };
  header.replace(0, 4, "RIFF");
  header.replace(8, 8, "WAVEfmt ");
  header.replace(36, 4, "data");
  put(4, 36 + kData, 4);
  put(16, 16, 4);         // fmt chunk size
  put(20, 1, 2);          // PCM
  put(22, 2, 2);          // channels
  put(24, 44100, 4);      // sample rate
  put(28, 44100 * 4, 4);  // bytes per second
  put(32, 4, 2);          // block align
  put(34, 16, 2);         // bits per sample
  put(40, kData, 4);
  const std::string path = dir.write("hour.wav", header);
  EXPECT_EQ(::truncate(path.c_str(), static_cast<off_t>(header.size() + kData)), 0);
  return path;
}

const std::regex kOutOfMemoryReply(
    R"(\{"error":"task [1-9][0-9]* panicked with message \\"std::bad_alloc\\""\}
)");
// The report of an hour is long: checked by its ends (std::regex recurses per character).
bool is_hour_report(const std::string& out) {
  const std::string head = "{\"result\":{\"path\":", tail = ",\"seconds\":3600.0}}\n";
  return out.size() > head.size() + tail.size() && out.rfind(head, 0) == 0 &&
         out.compare(out.size() - tail.size(), tail.size(), tail) == 0 &&
         out.find('\n') == out.size() - 1;
}

enum class Outcome { no_run_time, out_of_memory, report };

// The least limit, in steps of 4 MiB, under which the program answers a call at all: what its
// libraries and the run time's threads need (some 124 MiB here, more with more cores). 0 when
// none up to 512 MiB does.
std::uint64_t least_mib_for_an_answer(const TempDir& dir) {
  for (std::uint64_t mib = 64; mib <= 512; mib += 4) {
    if (inspect_call(dir, dir.path("missing.wav"), mib * kMiB).status == 0) return mib;
  }
  return 0;
}

struct LimitCase {
  std::uint64_t mib;
  Outcome expected;
};

// Found by trying on this machine with 1, 2 and 8 cores: the analysis of the hour needs at
// least 48 MiB more than the least limit for an answer (its reading and fingerprint buffers,
// a stack and an allocator arena per analysis thread), and never more than 1 GiB of address
// space in all. Between those the outcome depends on thread timing and is not tested.
std::vector<LimitCase> limit_cases(std::uint64_t least) {
  return {
      {least - 8, Outcome::no_run_time},
      {least + 16, Outcome::out_of_memory},
      {3072, Outcome::report},
  };
}

TEST(InspectCallUnderLimits, AnHourOfAudioGivesOneReplyAtEveryLimit) {
  const TempDir dir;
  const std::string hour = hour_of_silence(dir);
  const std::uint64_t least = least_mib_for_an_answer(dir);
  ASSERT_GT(least, 64u);
  for (const LimitCase& row : limit_cases(least)) {
    const ChildRun run = inspect_call(dir, hour, row.mib * kMiB);
    SCOPED_TRACE(std::to_string(row.mib) + " MiB: stdout " + run.out.substr(0, 200) + " stderr " +
                 run.err);
    switch (row.expected) {
      case Outcome::no_run_time:
        EXPECT_EQ(run.status, 4);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "Resource temporarily unavailable\n");
        break;
      case Outcome::out_of_memory:
        EXPECT_EQ(run.status, 0);
        EXPECT_TRUE(std::regex_match(run.out, kOutOfMemoryReply));
        break;
      case Outcome::report:
        EXPECT_EQ(run.status, 0);
        EXPECT_TRUE(is_hour_report(run.out));
        break;
    }
  }
}

// From too little for the run time to enough for a missing file's answer: making the run time
// either works, and the call has its one reply, or throws and the program says so; a run time
// that starts only some of its threads stops and joins them instead of waiting for them. Below
// some limit the loader itself cannot start the program (exit 127); that says nothing here.
TEST(InspectCallUnderLimits, ARunTimeThatCannotStartIsAnErrorNeverAnAbort) {
  const TempDir dir;
  const std::string missing = dir.path("missing.wav");
  int started = 0, refused = 0;
  for (std::uint64_t mib = 24; mib <= 192; mib += 8) {
    const ChildRun run = inspect_call(dir, missing, mib * kMiB);
    SCOPED_TRACE(std::to_string(mib) + " MiB: stdout " + run.out.substr(0, 200) + " stderr " +
                 run.err);
    if (run.status == 127) continue;
    if (run.status == 4) {
      ++refused;
      EXPECT_EQ(run.out, "");
      EXPECT_FALSE(run.err.empty());
      continue;
    }
    ASSERT_EQ(run.status, 0);
    ++started;
    EXPECT_EQ(run.out.find('\n'), run.out.size() - 1);  // exactly one line
    EXPECT_EQ(run.out.rfind("{\"error\":\"", 0), 0u);
  }
  EXPECT_GT(started, 0);
  EXPECT_GT(refused, 0);
}

}  // namespace
}  // namespace lumoq

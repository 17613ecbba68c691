// lumoq-inspect as a process of its own, for what only a whole process shows: the memory an
// analysis holds, and that running out of memory ends in an error line, never an abort. Under the
// sanitizers memory figures mean nothing and address-space limits cannot be set, so these run in
// the plain build only.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "audio_fixtures.hpp"
#include "support/limited_child.hpp"

#if defined(LUMOQ_INSPECT_PATH) && !defined(__SANITIZE_ADDRESS__)

namespace lumoq {
namespace {

using testing::TempDir;

using ToolRun = testing::ChildRun;

// lumoq-inspect on `input`, under an address-space limit when `limit` is not 0.
ToolRun inspect(const TempDir& dir, const std::string& input, std::uint64_t limit = 0) {
  return testing::run_child(dir, LUMOQ_INSPECT_PATH, input, limit);
}

constexpr long kPeakLimitKib = 100 * 1024;

// An hour of stereo silence in 65535-sample constant frames: 41 KB that decode to 635 MB of
// samples. Its record comes in memory that does not grow with the decoded length.
TEST(InspectResources, AnHourOfSilenceInBoundedMemory) {
  const TempDir dir;
  constexpr std::uint64_t kHour = 44100ull * 3600;
  const std::string path = dir.write(
      "hour.flac", testing::constant_flac(44100, 2, kHour, testing::silent_frames(kHour, 65535)));
  const ToolRun run = inspect(dir, path);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("\"seconds\":3600.0}"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("\"fingerprint\":\"d/lt"), std::string::npos) << run.out;
  EXPECT_LT(run.peak_kib, kPeakLimitKib);
}

// Under address-space limits from too little to enough, every run ends with the record or with
// one error line and exit 1: never a signal. Below some limit the loader itself cannot start the
// program (exit 127); that says nothing of the analysis.
TEST(InspectResources, RunningOutOfMemoryIsAnErrorLine) {
  const TempDir dir;
  const auto signal = testing::test_signal(6 * 44100, 2, 44100);
  const std::string wav = dir.write(
      "six.wav", testing::wav_file({testing::kTagPcm, 2, 44100, 16}, testing::pcm16(signal)));
  const std::string flac = dir.path("six.flac");
  testing::write_flac(flac, std::vector<std::int32_t>(signal.begin(), signal.end()), 2, 16, 44100);
  int records = 0, errors = 0;
  for (const std::string& input : {wav, flac}) {
    for (std::uint64_t mib = 12; mib <= 160; mib += 4) {
      const ToolRun run = inspect(dir, input, mib << 20);
      if (run.status == 127) continue;
      ASSERT_LE(run.status, 1) << input << " under " << mib << " MiB: " << run.err;
      if (run.status == 0) {
        ++records;
        EXPECT_NE(run.out.find("\"fingerprint\":\""), std::string::npos) << run.out;
      } else {
        ++errors;
        EXPECT_EQ(run.err, "out of memory\n") << input << " under " << mib << " MiB";
      }
    }
  }
  EXPECT_GT(records, 0);
  EXPECT_GT(errors, 0);
}

// The limits at which the analysis runs out of memory while OpenSSL sets itself up, with the
// analysis's threads already started, each run several times: which allocation fails first there
// depends on how the threads interleave, and a set-up interrupted at the wrong place crashes.
TEST(InspectResources, RunningOutOfMemoryWhileTheDigestsAreSetUpIsAnErrorLine) {
  const TempDir dir;
  const auto signal = testing::test_signal(6 * 44100, 2, 44100);
  const std::string wav = dir.write(
      "six.wav", testing::wav_file({testing::kTagPcm, 2, 44100, 16}, testing::pcm16(signal)));
  for (std::uint64_t mib = 20; mib <= 44; mib += 2) {
    for (int run_index = 0; run_index < 6; ++run_index) {
      const ToolRun run = inspect(dir, wav, mib << 20);
      if (run.status == 127) continue;
      ASSERT_LE(run.status, 1) << "under " << mib << " MiB: " << run.err;
      if (run.status == 1) {
        EXPECT_EQ(run.err, "out of memory\n") << "under " << mib << " MiB";
      }
    }
  }
}

}  // namespace
}  // namespace lumoq

#endif

/*
 * Tests analyse_file, which reads a file at a path and fills a FileReport with its name, size and
 * SHA-256. Files whose extension names WAV or FLAC, in any case, are also decoded, adding an audio
 * hash and a length in seconds. A fingerprint and an ISCC are added only when the decoded audio is
 * long enough and its rate allows resampling. Errors come back as text from whichever step fails
 * first, and the WAV and FLAC inputs are built with helpers from audio_fixtures.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>

#include "audio_fixtures.hpp"
#include "lumoq/analysis.hpp"
#include "lumoq/sha256.hpp"

namespace lumoq {
namespace {

using testing::Bytes;
using testing::TempDir;

// The well-known SHA-256 of empty input, expected for a zero-byte file.
constexpr const char* kEmptySha256 =
    "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";

std::string sha256_of(const Bytes& bytes) {
  Sha256 sha;
  sha.update(bytes);
  return sha.finish_hex();
}

// 4410 stereo frames at 44100 Hz, which is 0.1 s: long enough to decode, too short to fingerprint.
Bytes short_wav() {
  return testing::wav_file({testing::kTagPcm, 2, 44100, 16},
                           testing::pcm16(testing::test_signal(4410, 2, 44100)));
}

void expect_no_audio_fields(const FileReport& report) {
  EXPECT_FALSE(report.audio_sha256);
  EXPECT_FALSE(report.fingerprint);
  EXPECT_FALSE(report.iscc);
  EXPECT_FALSE(report.seconds);
}

TEST(AnalyseFile, ChoosesTheDecoderByTheNameAlone) {
  const TempDir dir;
  const Bytes wav = short_wav();
  std::filesystem::create_directory(dir.path("d"));
  // Upper or mixed case, "wave", a name of dots and a path through a subdirectory all count as
  // WAV. The check uses the extension only, since every file holds the same bytes.
  for (const char* name : {"x.WAV", "x.Wave", "..wav", "d/a.b.wav"}) {
    const auto report = analyse_file(dir.write(name, wav));
    ASSERT_TRUE(report.ok()) << name << ": " << report.error();
    EXPECT_TRUE(report->audio_sha256) << name;
    EXPECT_EQ(report->seconds, 0.1) << name;
  }
  // None of these has a WAV extension: ".wav" is a hidden name with no extension, "song.wav.mp3"
  // ends in mp3, and "x.wav." ends in a bare dot. Each still gets its file fields.
  for (const char* name : {".wav", "song.", "song", "song.wav.mp3", "x.wav.", "x.wa"}) {
    const auto report = analyse_file(dir.write(name, wav));
    ASSERT_TRUE(report.ok()) << name << ": " << report.error();
    expect_no_audio_fields(*report);
    EXPECT_EQ(report->name, name);
    EXPECT_EQ(report->bytes, wav.size());
    EXPECT_EQ(report->file_sha256, sha256_of(wav));
  }
  // Uppercase FLAC is decoded too.
  const std::string flac = dir.path("x.FLAC");
  const auto signal = testing::test_signal(4410, 1, 44100);
  testing::write_flac(flac, std::vector<std::int32_t>(signal.begin(), signal.end()), 1, 16, 44100);
  const auto report = analyse_file(flac);
  ASSERT_TRUE(report.ok()) << report.error();
  EXPECT_TRUE(report->audio_sha256);
  EXPECT_EQ(report->seconds, 0.1);
}

TEST(AnalyseFile, FillsEveryFieldOfALongEnoughRecording) {
  const TempDir dir;
  // Six seconds of stereo, written once as 16-bit WAV and once as FLAC from the same samples.
  const auto signal = testing::test_signal(6 * 44100, 2, 44100);
  const Bytes wav_bytes =
      testing::wav_file({testing::kTagPcm, 2, 44100, 16}, testing::pcm16(signal));
  const std::string wav = dir.write("song.wav", wav_bytes);
  const std::string flac = dir.path("song.flac");
  testing::write_flac(flac, std::vector<std::int32_t>(signal.begin(), signal.end()), 2, 16, 44100);

  const auto from_wav = analyse_file(wav);
  const auto from_flac = analyse_file(flac);
  ASSERT_TRUE(from_wav.ok()) << from_wav.error();
  ASSERT_TRUE(from_flac.ok()) << from_flac.error();
  EXPECT_EQ(from_wav->path, wav);
  EXPECT_EQ(from_wav->name, "song.wav");
  EXPECT_EQ(from_wav->bytes, wav_bytes.size());
  EXPECT_EQ(from_wav->file_sha256, sha256_of(wav_bytes));
  EXPECT_EQ(from_wav->seconds, 6.0);
  ASSERT_TRUE(from_wav->fingerprint);
  ASSERT_TRUE(from_wav->iscc);
  EXPECT_EQ(from_wav->iscc->size(), 21U);
  // The ISCC is 21 characters, starting "ISCC:EIA".
  EXPECT_TRUE(from_wav->iscc->starts_with("ISCC:EIA"));
  // The decoded audio is the same, so everything but the file's own bytes agrees.
  EXPECT_EQ(from_wav->audio_sha256, from_flac->audio_sha256);
  EXPECT_EQ(from_wav->fingerprint, from_flac->fingerprint);
  EXPECT_EQ(from_wav->iscc, from_flac->iscc);
  EXPECT_EQ(from_wav->seconds, from_flac->seconds);
  EXPECT_NE(from_wav->file_sha256, from_flac->file_sha256);
}

TEST(AnalyseFile, ShortOrEmptyAudioHasNoFingerprint) {
  const TempDir dir;
  // At 0.1 s the audio is hashed but not fingerprinted.
  const auto short_one = analyse_file(dir.write("short.wav", short_wav()));
  ASSERT_TRUE(short_one.ok()) << short_one.error();
  EXPECT_FALSE(short_one->fingerprint);
  EXPECT_FALSE(short_one->iscc);
  EXPECT_TRUE(short_one->audio_sha256);

  // A data chunk with no samples still decodes, giving 0 seconds and an audio hash, but no
  // fingerprint.
  const auto empty =
      analyse_file(dir.write("empty.wav", testing::wav_file({testing::kTagPcm, 2, 44100, 16}, {})));
  ASSERT_TRUE(empty.ok()) << empty.error();
  EXPECT_EQ(empty->seconds, 0.0);
  EXPECT_FALSE(empty->fingerprint);
  EXPECT_EQ(empty->audio_sha256,
            "458f3e63d06f20cb038d1cd6b0b89603a6b69c3c7f32f09d13169716e7904cec");
}

// A header may carry a rate of 0. Without samples the seconds are 0/0; with samples the audio is
// hashed but never fingerprinted, and its seconds (n/0) are not finite either.
TEST(AnalyseFile, SampleRateZeroGivesARecordWithoutFingerprint) {
  const TempDir dir;
  const auto empty =
      analyse_file(dir.write("z.wav", testing::wav_file({testing::kTagPcm, 1, 0, 16}, {})));
  ASSERT_TRUE(empty.ok()) << empty.error();
  ASSERT_TRUE(empty->seconds);
  EXPECT_TRUE(std::isnan(*empty->seconds));
  EXPECT_FALSE(empty->fingerprint);
  EXPECT_EQ(empty->audio_sha256,
            "6f59f1901c5bd6f5bbc361ecbc363d7415b3b654c9a7dd6765e3b14c86810292");

  const auto signal = testing::test_signal(70000, 1, 44100);
  const auto with_samples = analyse_file(
      dir.write("n.wav", testing::wav_file({testing::kTagPcm, 1, 0, 16}, testing::pcm16(signal))));
  ASSERT_TRUE(with_samples.ok()) << with_samples.error();
  ASSERT_TRUE(with_samples->seconds);
  EXPECT_FALSE(std::isfinite(*with_samples->seconds));
  EXPECT_FALSE(with_samples->fingerprint);
  EXPECT_FALSE(with_samples->iscc);
  EXPECT_TRUE(with_samples->audio_sha256);
  EXPECT_EQ(with_samples->file_sha256.size(), 64U);
  // A non-finite seconds value is written as JSON null. The last 15 characters are exactly
  // "seconds":null and the closing brace.
  EXPECT_EQ(file_report_json(*with_samples).substr(file_report_json(*with_samples).size() - 15),
            "\"seconds\":null}");
}

// 97,391 samples at 1 Hz would resample to over a billion: more than four resampled samples per
// input sample is never resampled, so a file of 97 KB costs what any file of its size costs.
TEST(AnalyseFile, AVeryLowRateIsHashedButNotFingerprinted) {
  const TempDir dir;
  std::vector<std::uint8_t> bytes(97391);
  // Byte values are i*37 taken mod 256 by the cast: varied 8-bit samples at 1 Hz, so the length is
  // 97391 s.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 37);
  const auto report = analyse_file(
      dir.write("slow.wav", testing::wav_file({testing::kTagPcm, 1, 1, 8}, testing::pcm8(bytes))));
  ASSERT_TRUE(report.ok()) << report.error();
  EXPECT_EQ(report->seconds, 97391.0);
  EXPECT_FALSE(report->fingerprint);
  EXPECT_FALSE(report->iscc);
  EXPECT_TRUE(report->audio_sha256);
}

TEST(AnalyseFile, OtherFormatsGetOnlyTheFileFields) {
  const TempDir dir;
  // A .mp3 is only hashed. Its 21 bytes are the length of this text.
  const auto mp3 = analyse_file(dir.write("track.mp3", "ID3 pretend mp3 bytes"));
  ASSERT_TRUE(mp3.ok()) << mp3.error();
  expect_no_audio_fields(*mp3);
  EXPECT_EQ(mp3->bytes, 21U);
  // An empty .aiff still gives a report with size 0 and the empty-input hash.
  const auto empty = analyse_file(dir.write("empty.aiff", ""));
  ASSERT_TRUE(empty.ok()) << empty.error();
  EXPECT_EQ(empty->bytes, 0U);
  EXPECT_EQ(empty->file_sha256, kEmptySha256);
  expect_no_audio_fields(*empty);
}

TEST(AnalyseFile, FollowsSymbolicLinksButNamesTheLink) {
  const TempDir dir;
  const Bytes wav = short_wav();
  const std::string target = dir.write("target.bin", wav);
  // The target's own name ends in .bin, so the link's name, link.wav, both names the report and
  // picks the WAV decoder.
  std::filesystem::create_symlink(target, dir.path("link.wav"));
  const auto report = analyse_file(dir.path("link.wav"));
  ASSERT_TRUE(report.ok()) << report.error();
  EXPECT_EQ(report->name, "link.wav");
  EXPECT_EQ(report->bytes, wav.size());
  EXPECT_TRUE(report->audio_sha256);

  const std::string flac = dir.path("real.flac");
  testing::write_flac(flac, std::vector<std::int32_t>(4410, 3), 1, 16, 44100);
  // A FLAC behind a .wav name goes to the WAV reader and fails its header check, which shows the
  // content is never sniffed.
  std::filesystem::create_symlink(flac, dir.path("fake.wav"));
  const auto fake = analyse_file(dir.path("fake.wav"));
  ASSERT_FALSE(fake.ok());
  EXPECT_EQ(fake.error(),
            "not a WAV file we can read: the file does not start with a RIFF/WAVE header");
}

TEST(AnalyseFile, FailsWithTheFirstStepsText) {
  const TempDir dir;
  std::filesystem::create_directory(dir.path("x.wav"));
  const std::string missing = dir.path("missing.wav");
  struct Case {
    std::string path;
    std::string error;
  };
  // Covered in turn: a missing file with its OS error, a directory with and without a trailing
  // slash, and non-WAV bytes. Then 6 data bytes that are not a whole number of 4-byte stereo
  // 16-bit frames, a data chunk declaring 1000 bytes with 4 present, 64-bit integer samples,
  // non-FLAC bytes, and a 7-byte path with an embedded NUL.
  const Case cases[] = {
      {missing, "cannot read " + missing + ": No such file or directory (os error 2)"},
      {dir.path("x.wav"), dir.path("x.wav") + " is not a file"},
      {dir.path("x.wav/"), dir.path("x.wav/") + " is not a file"},
      {dir.write("notes.wav", "not audio at all\n"),
       "not a WAV file we can read: the file does not start with a RIFF/WAVE header"},
      {dir.write("odd.wav",
                 testing::wav_file({testing::kTagPcm, 2, 44100, 16}, testing::pcm16({1, 2, 3}))),
       "not a WAV file we can read: the data chunk's 6 bytes are not a whole number of "
       "2-channel frames"},
      {dir.write("cut.wav", testing::riff({testing::chunk("fmt ", testing::fmt_body({})),
                                           testing::chunk("data", testing::pcm16({1, 2}), 1000)})),
       "damaged WAV: the data ends after 4 of its 1000 bytes"},
      {dir.write("wide.wav", testing::wav_file({testing::kTagPcm, 1, 44100, 64}, Bytes(64))),
       "damaged WAV: integer samples wider than 32 bits are not supported"},
      {dir.write("text.flac", "not audio at all\n"),
       "not a FLAC file we can read: lost sync with the stream"},
      {std::string("a\0b.mp3", 7),
       std::string("cannot read a\0b.mp3", 19) + ": the path contains a NUL byte"},
  };
  for (const Case& c : cases) {
    const auto report = analyse_file(c.path);
    ASSERT_FALSE(report.ok()) << c.path;
    EXPECT_EQ(report.error(), c.error);
  }
}

TEST(AnalyseFile, AFileThatCannotBeOpenedFailsTheFileHash) {
  // The check is skipped for root, since root can open the file despite its permissions and the
  // failure would not occur.
  if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
  const TempDir dir;
  const std::string path = dir.write("locked.mp3", "bytes");
  // With no permissions at all, opening the file fails, and the report fails with "cannot open"
  // and the OS error, not "cannot read".
  std::filesystem::permissions(path, std::filesystem::perms::none);
  const auto report = analyse_file(path);
  ASSERT_FALSE(report.ok());
  EXPECT_EQ(report.error(), "cannot open " + path + ": Permission denied (os error 13)");
}

}  // namespace
}  // namespace lumoq

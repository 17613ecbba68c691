/*
 * Checks FlacDecoder::open and the fixture decode_flac against files made by the fixture encoder.
 * The cases are exact round trips at several widths, channel counts and rates, and failures for
 * streams cut inside or between frames, for corrupted frame bytes, for input that is no FLAC
 * stream, for a zero sample rate, and for uncounted streams that stop mid-frame. Each test builds
 * its file in a TempDir, often by writing with write_flac and then patching STREAMINFO bytes at
 * fixed offsets. It then compares the header fields, the decoded samples or the exact error text.
 */
#include "lumoq/flac_decoder.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "audio_fixtures.hpp"

namespace lumoq {
namespace {

using testing::TempDir;

// Copies 16-bit test samples into the 32-bit type that write_flac takes and that decode_flac is
// compared against, with every value unchanged.
std::vector<std::int32_t> widened(const std::vector<std::int16_t>& samples) {
  return std::vector<std::int32_t>(samples.begin(), samples.end());
}

TEST(FlacDecoder, DecodesWhatTheEncoderWrote) {
  const TempDir dir;
  struct Case {
    unsigned channels, bits, rate;
  };
  for (const Case c : {Case{1, 16, 44100}, Case{2, 16, 48000}, Case{2, 24, 96000}}) {
    // The trace is channels*1000+bits, so the cases show as 1016, 2016 and 2024; the rate is left
    // out, but these three pairs are already distinct.
    SCOPED_TRACE(c.channels * 1000 + c.bits);
    std::vector<std::int32_t> samples = widened(testing::test_signal(10000, c.channels, c.rate));
    if (c.bits == 24) {
      // Moves the 16-bit signal into 24-bit range and adds 17 so the low byte is not zero, for
      // example 1 becomes 273, which proves the lowest 8 bits survive the round trip.
      for (auto& s : samples) s = s * 256 + 17;
    }
    const std::string path = dir.path("x.flac");
    testing::write_flac(path, samples, c.channels, c.bits, c.rate);
    auto decoder = FlacDecoder::open(path);
    ASSERT_TRUE(decoder.ok()) << decoder.error();
    EXPECT_EQ(decoder->info().sample_rate, c.rate);
    EXPECT_EQ(decoder->info().channels, c.channels);
    EXPECT_EQ(decoder->info().bits_per_sample, c.bits);
    // test_signal was asked for 10000 samples, and this holds for the stereo cases too, so
    // STREAMINFO's count is per channel, not interleaved.
    EXPECT_EQ(decoder->info().total_samples, 10000U);
    const auto decoded = testing::decode_flac(path);
    ASSERT_TRUE(decoded.ok()) << decoded.error();
    EXPECT_EQ(*decoded, samples);
  }
}

TEST(FlacDecoder, StreamCutInsideAFrameFails) {
  const TempDir dir;
  const std::string path = dir.path("cut.flac");
  testing::write_flac(path, widened(testing::test_signal(20000, 2, 44100)), 2, 16, 44100);
  const auto size = std::filesystem::file_size(path);
  // The same file is shrunk in place twice: 10 bytes short of its end, then to half its size, so
  // the second cut is shorter still.
  for (const auto keep : {size - 10, size / 2}) {
    std::filesystem::resize_file(path, keep);
    const auto decoded = testing::decode_flac(path);
    ASSERT_FALSE(decoded.ok());
    // Only the presence of an error text is required here, not its wording.
    EXPECT_FALSE(decoded.error().empty());
  }
}

// libFLAC ends quietly when the file stops right after a whole frame; STREAMINFO's count tells.
TEST(FlacDecoder, StreamCutBetweenFramesFails) {
  const TempDir dir;
  const auto signal = widened(testing::test_signal(16384, 1, 44100));
  const std::string whole = dir.path("whole.flac");
  const std::string head = dir.path("head.flac");
  testing::write_flac(whole, signal, 1, 16, 44100);
  // The same encoder writes the same first three 4096-sample frames for the first 12288 samples.
  testing::write_flac(head, std::vector<std::int32_t>(signal.begin(), signal.begin() + 12288), 1,
                      16, 44100);
  // Truncates the whole stream to the head file's length, so it ends right after its third frame
  // while STREAMINFO still declares 16384 samples.
  std::filesystem::resize_file(whole, std::filesystem::file_size(head));
  const auto decoded = testing::decode_flac(whole);
  ASSERT_FALSE(decoded.ok());
  EXPECT_EQ(decoded.error(), "the stream ends after 12288 of its 16384 samples per channel");
}

TEST(FlacDecoder, CorruptedFrameFails) {
  const TempDir dir;
  const std::string path = dir.path("bad.flac");
  testing::write_flac(path, widened(testing::test_signal(20000, 1, 44100)), 1, 16, 44100);
  testing::Bytes bytes = testing::read_bytes(path);
  // Flips bits in one byte 3000 bytes before the end, inside the frames of a stream of roughly 40
  // KB of samples, which must make decoding fail.
  bytes[bytes.size() - 3000] ^= 0x55;
  const auto decoded = testing::decode_flac(dir.write("bad.flac", bytes));
  ASSERT_FALSE(decoded.ok());
  EXPECT_FALSE(decoded.error().empty());
}

TEST(FlacDecoder, RefusesWhatIsNoFlacStream) {
  const TempDir dir;
  // Text fails later, while searching for frames; an empty file has no header at all, and a
  // missing path passes the OS error text through.
  const auto text = FlacDecoder::open(dir.write("a.flac", "just some text, not audio\n"));
  ASSERT_FALSE(text.ok());
  EXPECT_EQ(text.error(), "lost sync with the stream");
  const auto empty = FlacDecoder::open(dir.write("b.flac", ""));
  ASSERT_FALSE(empty.ok());
  EXPECT_EQ(empty.error(), "no FLAC stream header");
  const auto missing = FlacDecoder::open(dir.path("c.flac"));
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error(), "No such file or directory (os error 2)");
}

TEST(FlacDecoder, RefusesASampleRateOfZero) {
  const TempDir dir;
  const std::string path = dir.path("x.flac");
  testing::write_flac(path, widened(testing::test_signal(100, 1, 8000)), 1, 16, 8000);
  testing::Bytes bytes = testing::read_bytes(path);
  // "fLaC", the block header, 10 bytes of block and frame sizes, then 20 bits of sample rate.
  bytes[18] = 0;
  bytes[19] = 0;
  // The low nibble of byte 20 holds channel and sample-width bits, so only the high nibble, the
  // rate's last 4 bits, is cleared.
  bytes[20] &= 0x0F;
  const auto decoder = FlacDecoder::open(dir.write("x.flac", bytes));
  ASSERT_FALSE(decoder.ok());
  EXPECT_EQ(decoder.error(), "the sample rate is 0");
}

// A streaming encoder leaves STREAMINFO's sample count at 0, so only the cut frame itself can tell
// that the stream is incomplete; whole streams of that kind still decode to their end.
TEST(FlacDecoder, UncountedStreamCutInsideAFrameFails) {
  const TempDir dir;
  // Exactly one and exactly three 4096-sample frames, and 20000, which is no multiple of 4096, so
  // the last frame is either full or short.
  for (const std::size_t frames : {std::size_t{4096}, std::size_t{12288}, std::size_t{20000}}) {
    SCOPED_TRACE(frames);
    const auto signal = widened(testing::test_signal(frames, 2, 44100));
    const std::string path = dir.path("x.flac");
    testing::write_flac(path, signal, 2, 16, 44100);
    testing::Bytes bytes = testing::read_bytes(path);
    // The 36-bit sample count: the low nibble of byte 21 and bytes 22 to 25.
    bytes[21] &= 0xF0;
    std::fill(bytes.begin() + 22, bytes.begin() + 26, 0);
    const std::string whole = dir.write("whole.flac", bytes);
    // The whole uncounted stream decodes in full, so each failure below comes from its cut alone.
    const auto all = testing::decode_flac(whole);
    ASSERT_TRUE(all.ok()) << all.error();
    EXPECT_EQ(*all, signal);
    // Cuts of 1 byte, 200 bytes and half of the frame bytes after the 42-byte marker and
    // STREAMINFO block.
    for (const std::size_t cut : {std::size_t{1}, std::size_t{200}, (bytes.size() - 42) / 2}) {
      const testing::Bytes part(bytes.begin(), bytes.end() - static_cast<std::ptrdiff_t>(cut));
      const auto decoded = testing::decode_flac(dir.write("cut.flac", part));
      ASSERT_FALSE(decoded.ok()) << cut;
      EXPECT_EQ(decoded.error(), "the stream ends inside a frame") << cut;
    }
  }
}

}  // namespace
}  // namespace lumoq

// The WAV reader: chunk scan at open, then the data chunk's samples in blocks.

#include "lumoq/wav_reader.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <optional>
#include <string_view>
#include <utility>

#include "audio/little_endian.hpp"
#include "audio/wav_samples.hpp"

namespace lumoq {

namespace {

// Sixty-four KiB of data per fetch; fetch sizes the buffer to at least one sample, so a sample
// wider than this still fits.
constexpr std::size_t kBufferBytes = 65536;
// read_fmt keeps at most this many bytes of the fmt chunk, while parse_wav_fmt still gets the
// chunk's full size; scan_chunks seeks past any remaining bytes.
constexpr std::size_t kFmtBytesKept = 40;

using DataChunk = WavReader::DataChunk;

struct Layout {
  WavHeader header;
  DataChunk data;
};

// Compares only the four-byte id at the start of the eight-byte chunk header, never the size that
// follows it.
bool has_id(const std::array<unsigned char, 8>& chunk_header, std::string_view id) {
  return std::memcmp(chunk_header.data(), id.data(), 4) == 0;
}

// The twelve bytes are "RIFF", a four-byte size that is not checked, and "WAVE"; a file shorter
// than twelve bytes fails with the same message.
Status check_riff_header(ReadOnlyFile& file) {
  std::array<unsigned char, 12> riff{};
  const auto got = file.read_full(riff);
  if (!got) return got.failure();
  if (*got < riff.size() || std::memcmp(riff.data(), "RIFF", 4) != 0 ||
      std::memcmp(riff.data() + 8, "WAVE", 4) != 0) {
    return fail("the file does not start with a RIFF/WAVE header");
  }
  return ok();
}

// For example, a 16-byte fmt chunk reads 16 bytes, and a 50-byte one reads 40 and passes 50 as its
// size. Either way the file is left inside the chunk.
Result<WavHeader> read_fmt(ReadOnlyFile& file, std::uint32_t size) {
  std::array<unsigned char, kFmtBytesKept> bytes{};
  const std::size_t wanted = std::min<std::size_t>(size, bytes.size());
  const auto got = file.read_full(std::span(bytes.data(), wanted));
  if (!got) return got.failure();
  if (*got < wanted) return fail("the file ends inside the fmt chunk");
  return parse_wav_fmt(std::span<const unsigned char>(bytes.data(), wanted), size);
}

// Walks the chunks in any order, skipping unknown ones (and the pad byte after an odd size),
// until both fmt and data are known. Leaves the file at the start of the data.
Result<Layout> scan_chunks(ReadOnlyFile& file) {
  std::optional<WavHeader> header;
  std::optional<DataChunk> data;
  // Chunks begin right after the twelve-byte RIFF header.
  std::uint64_t position = 12;
  while (!header || !data) {
    std::array<unsigned char, 8> chunk{};
    const auto got = file.read_full(chunk);
    if (!got) return got.failure();
    // A chunk header cut short by the end of the file ends the scan; the checks below then report
    // whichever chunk is missing.
    if (*got < chunk.size()) break;
    const std::uint32_t size = load_u32le(chunk.data() + 4);
    const std::uint64_t body = position + 8;
    // For example, a chunk at 12 with size 17 has its body at 20 and the next chunk at 20 + 17 + 1
    // = 38, because of the pad byte.
    const std::uint64_t next = body + size + (size & 1U);
    // Only the first fmt chunk and the first data chunk are taken; later ones fall through and are
    // skipped like unknown chunks.
    if (!header && has_id(chunk, "fmt ")) {
      auto fmt = read_fmt(file, size);
      if (!fmt) return fmt.failure();
      header = *fmt;
    } else if (!data && has_id(chunk, "data")) {
      data = DataChunk{body, size};
      // Once fmt is known, the scan stops at data without seeking past its body. A data chunk that
      // comes before fmt is stepped over, and the seek below returns to it.
      if (header) break;
    }
    position = next;
    // This seek is needed for every chunk: read_fmt stops partway into its chunk, and other bodies
    // are never read.
    if (const auto moved = file.seek_to(position); !moved) return moved.failure();
  }
  if (!header) return fail("no fmt chunk");
  if (!data) return fail("no data chunk");
  if (const auto moved = file.seek_to(data->offset); !moved) return moved.failure();
  return Layout{*header, *data};
}

}  // namespace

Result<WavReader> WavReader::open(const std::string& path) {
  auto file = ReadOnlyFile::open(path);
  if (!file) return file.failure();
  if (const auto riff = check_riff_header(*file); !riff) return riff.failure();
  const auto layout = scan_chunks(*file);
  if (!layout) return layout.failure();
  const WavHeader& header = layout->header;
  // For example, 2 channels of 24-bit samples give 6 bytes per frame, so a 1000-byte data chunk
  // fails because 1000 % 6 = 4.
  const std::uint64_t frame_bytes =
      static_cast<std::uint64_t>(header.channels) * (header.bits_per_sample / 8);
  if (layout->data.size % frame_bytes != 0) {
    return fail("the data chunk's " + std::to_string(layout->data.size) +
                " bytes are not a whole number of " + std::to_string(header.channels) +
                "-channel frames");
  }
  const auto file_size = file->size();
  if (!file_size) return file_size.failure();
  // The hint counts only the samples actually in the file. For example, a declared size of
  // 1,000,000 at offset 44 in a 500,044-byte file gives 500,000 bytes, which at 16 bits is a hint
  // of 250,000.
  const std::uint64_t present =
      *file_size > layout->data.offset ? *file_size - layout->data.offset : 0;
  const std::uint64_t hint =
      std::min<std::uint64_t>(layout->data.size, present) / (header.bits_per_sample / 8);
  return WavReader(std::move(*file), header, layout->data, hint);
}

WavReader::WavReader(ReadOnlyFile file, WavHeader header, DataChunk data, std::uint64_t hint)
    : file_(std::move(file)),
      header_(header),
      sample_bytes_(header.bits_per_sample / 8),
      data_offset_(data.offset),
      data_bytes_(data.size),
      data_left_(data.size),
      samples_hint_(hint) {}

Result<std::size_t> WavReader::fetch(std::size_t wanted) {
  // The buffer is allocated on the first fetch rather than at open.
  if (buffer_.empty()) buffer_.resize(std::max(kBufferBytes, sample_bytes_));
  // The count is limited by the buffer, by `wanted` and by whole samples left. For example, at 16
  // bits 32768 fit, wanted 100000 gives 32768, and 1000 bytes left gives 500.
  const std::uint64_t fit = std::min<std::uint64_t>(buffer_.size() / sample_bytes_, wanted);
  const std::size_t count =
      static_cast<std::size_t>(std::min<std::uint64_t>(fit, data_left_ / sample_bytes_));
  const std::size_t bytes = count * sample_bytes_;
  const auto got = file_.read_full(std::span(buffer_.data(), bytes));
  if (!got) return got.failure();
  // The error reports the data bytes actually present, which is those already consumed plus this
  // short read.
  if (*got < bytes) {
    const std::uint64_t present = data_bytes_ - data_left_ + *got;
    return fail("the data ends after " + std::to_string(present) + " of its " +
                std::to_string(data_bytes_) + " bytes");
  }
  // data_left_ shrinks only after a full read, so a failed fetch leaves it unchanged.
  data_left_ -= bytes;
  return count;
}

Result<std::size_t> WavReader::read(std::span<std::int32_t> out) {
  // The format is checked before the end-of-data test, so a call for the wrong sample type fails
  // even at the end.
  if (header_.format != SampleFormat::integer) return fail("the samples are floats");
  // Zero marks the end of the data for a caller that reads in a loop.
  if (data_left_ == 0 || out.empty()) return std::size_t{0};
  if (sample_bytes_ > 4) return fail("integer samples wider than 32 bits are not supported");
  const auto count = fetch(out.size());
  if (!count) return count;
  // fetch filled exactly `count` samples from the buffer's start.
  decode_wav_integers(buffer_.data(), sample_bytes_, out.first(*count));
  return count;
}

Result<std::size_t> WavReader::read(std::span<float> out) {
  if (header_.format != SampleFormat::floating) return fail("the samples are integers");
  if (data_left_ == 0 || out.empty()) return std::size_t{0};
  const auto count = fetch(out.size());
  if (!count) return count;
  decode_wav_floats(buffer_.data(), out.first(*count));
  return count;
}

}  // namespace lumoq

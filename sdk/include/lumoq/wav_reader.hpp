#pragma once
// Our WAV reader: RIFF/WAVE with PCM integer samples (8 to 32 bits, wider ones refused at their
// first sample), 32-bit IEEE float samples, and WAVE_FORMAT_EXTENSIBLE with either sub-format.
// The header is read at open; the samples then stream in blocks, in file order.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "lumoq/read_only_file.hpp"
#include "lumoq/result.hpp"

namespace lumoq {

enum class SampleFormat : std::uint8_t { integer, floating };

struct WavHeader {
  std::uint32_t sample_rate = 0;
  std::uint16_t channels = 0;
  std::uint16_t bits_per_sample = 0;
  SampleFormat format = SampleFormat::integer;
};

// The fmt chunk's fields as we accept them; `chunk` holds at most its first 40 bytes and
// `chunk_size` is the size the chunk declares. Failures are descriptions of our own.
Result<WavHeader> parse_wav_fmt(std::span<const unsigned char> chunk, std::uint32_t chunk_size);

class WavReader {
 public:
  // Where the data chunk's samples lie in the file.
  struct DataChunk {
    std::uint64_t offset = 0;
    std::uint32_t size = 0;
  };

  // Failure: a description such as "no data chunk".
  static Result<WavReader> open(const std::string& path);

  const WavHeader& header() const { return header_; }
  // Samples still to come by the data chunk's length, capped by the bytes the file holds now:
  // a safe capacity hint, never a promise.
  std::uint64_t samples_hint() const { return samples_hint_; }
  // The offset of the data chunk's first sample byte and the chunk's length in bytes.
  std::uint64_t data_offset() const { return data_offset_; }
  std::uint64_t data_bytes() const { return data_bytes_; }

  // Integer format: the next samples into `out` as their signed values (8-bit data as the byte
  // minus 128). The count delivered, 0 at the end; a failure once the data is cut short.
  Result<std::size_t> read(std::span<std::int32_t> out);
  // Float format: the next samples as stored.
  Result<std::size_t> read(std::span<float> out);

 private:
  WavReader(ReadOnlyFile file, WavHeader header, DataChunk data, std::uint64_t hint);
  // Fills the buffer with the next n samples' bytes; returns how many samples fit in `wanted`.
  Result<std::size_t> fetch(std::size_t wanted);

  ReadOnlyFile file_;
  WavHeader header_;
  std::size_t sample_bytes_;
  std::uint64_t data_offset_;
  std::uint64_t data_bytes_;
  std::uint64_t data_left_;
  std::uint64_t samples_hint_;
  std::vector<unsigned char> buffer_;
};

}  // namespace lumoq

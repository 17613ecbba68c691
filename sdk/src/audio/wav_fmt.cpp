// The fmt chunk of a WAV file: which sample layouts we read.

#include <algorithm>
#include <array>
#include <string>

#include "audio/little_endian.hpp"
#include "lumoq/wav_reader.hpp"

namespace lumoq {

namespace {

constexpr std::uint16_t kTagPcm = 0x0001;
constexpr std::uint16_t kTagFloat = 0x0003;
constexpr std::uint16_t kTagExtensible = 0xFFFE;
constexpr std::size_t kPlainSize = 16;
constexpr std::size_t kExtensibleSize = 40;

// Bytes 2 to 15 of every KSDATAFORMAT_SUBTYPE_* GUID; bytes 0 and 1 hold the format tag.
constexpr std::array<unsigned char, 14> kSubFormatTail = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                                          0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

// For the extensible tag, the real tag is read from the first two bytes of the sub-format GUID at
// offset 24. It is accepted only when the GUID's other 14 bytes match kSubFormatTail, and any
// other tag passes through unchanged.
Result<std::uint16_t> effective_tag(std::span<const unsigned char> chunk,
                                    std::uint32_t chunk_size) {
  const std::uint16_t tag = load_u16le(chunk.data());
  if (tag != kTagExtensible) return tag;
  // Both the declared size and the bytes held must reach 40, since the GUID ends at byte 40.
  if (chunk_size < kExtensibleSize || chunk.size() < kExtensibleSize) {
    return fail("the extensible fmt chunk is too short");
  }
  const auto guid = chunk.subspan(24, 16);
  if (!std::equal(kSubFormatTail.begin(), kSubFormatTail.end(), guid.begin() + 2)) {
    return fail("unknown extensible sub-format");
  }
  return load_u16le(guid.data());
}

// Always gives four uppercase hex digits, so tag 0x11 becomes "0x0011".
std::string tag_text(std::uint16_t tag) {
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string text = "0x";
  for (int shift = 12; shift >= 0; shift -= 4) text.push_back(digits[(tag >> shift) & 0xF]);
  return text;
}

}  // namespace

Result<WavHeader> parse_wav_fmt(std::span<const unsigned char> chunk, std::uint32_t chunk_size) {
  // Both bounds matter: chunk_size is what the file declares, while chunk.size() is what was
  // actually read.
  if (chunk_size < kPlainSize || chunk.size() < kPlainSize)
    return fail("the fmt chunk is too short");
  const auto tag = effective_tag(chunk, chunk_size);
  if (!tag) return tag.failure();
  WavHeader header;
  if (*tag == kTagPcm) {
    header.format = SampleFormat::integer;
  } else if (*tag == kTagFloat) {
    header.format = SampleFormat::floating;
  } else {
    return fail("unsupported sample encoding (format tag " + tag_text(*tag) + ")");
  }
  // Offsets follow the plain fmt layout: channels at 2, rate at 4, block alignment at 12 and bits
  // at 14.
  header.channels = load_u16le(chunk.data() + 2);
  header.sample_rate = load_u32le(chunk.data() + 4);
  const std::uint16_t block_align = load_u16le(chunk.data() + 12);
  header.bits_per_sample = load_u16le(chunk.data() + 14);
  const unsigned bits = header.bits_per_sample;
  // Checked before the block alignment test, where zero channels would otherwise demand a zero
  // alignment.
  if (header.channels == 0) return fail("the header declares no channels");
  // Only whole-byte widths pass, so 12 bits is refused and 24 is accepted.
  if (bits == 0 || bits % 8 != 0) {
    return fail("unsupported sample width of " + std::to_string(bits) + " bits");
  }
  if (header.format == SampleFormat::floating && bits != 32) {
    return fail("float samples of " + std::to_string(bits) + " bits are not supported");
  }
  // Widened to 64 bits so channels times bytes cannot overflow; with 2 channels of 16 bits,
  // block_align must be 4.
  if (static_cast<std::uint64_t>(block_align) !=
      static_cast<std::uint64_t>(header.channels) * (bits / 8)) {
    return fail("the block alignment " + std::to_string(block_align) +
                " does not match the channels and sample width");
  }
  return header;
}

}  // namespace lumoq

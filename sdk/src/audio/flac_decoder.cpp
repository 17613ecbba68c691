// FLAC decoding over our own file reads, so that read errors keep the system's text.
//
// Besides what libFLAC reports, a stream counts as damaged when a frame's sample rate, channels or
// width differ from STREAMINFO's, when it holds more samples than a non-zero STREAMINFO count,
// when it ends before that count, and when a non-zero STREAMINFO MD5 differs from the MD5 of the
// decoded audio. A file may end in an ID3v1 tag (128 bytes from "TAG"), which taggers append after
// the last frame; it is not read as part of the stream. libFLAC calls back through C code, so no
// exception may leave a callback: running out of memory there is noted and thrown as std::bad_alloc
// once libFLAC has returned.

#include "lumoq/flac_decoder.hpp"

#include <FLAC/stream_decoder.h>
#include <sys/mman.h>

#include <algorithm>
#include <array>
#include <iterator>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "audio/flac_md5.hpp"
#include "lumoq/read_only_file.hpp"

namespace lumoq {

namespace {

struct DecoderDelete {
  void operator()(FLAC__StreamDecoder* decoder) const { FLAC__stream_decoder_delete(decoder); }
};

const char* error_status_text(FLAC__StreamDecoderErrorStatus status) {
  switch (status) {
    case FLAC__STREAM_DECODER_ERROR_STATUS_LOST_SYNC:
      return "lost sync with the stream";
    case FLAC__STREAM_DECODER_ERROR_STATUS_BAD_HEADER:
      return "bad frame header";
    case FLAC__STREAM_DECODER_ERROR_STATUS_FRAME_CRC_MISMATCH:
      return "frame checksum mismatch";
    case FLAC__STREAM_DECODER_ERROR_STATUS_UNPARSEABLE_STREAM:
      return "unparseable stream";
    default:
      return "bad metadata";
  }
}

}  // namespace

struct FlacDecoder::State {
  explicit State(ReadOnlyFile opened) : file(std::move(opened)) {}

  ReadOnlyFile file;
  std::unique_ptr<FLAC__StreamDecoder, DecoderDelete> decoder;
  std::optional<FlacInfo> info;
  Md5Digest declared_md5{};            // all zero when the encoder did not sign the audio
  std::optional<FlacMd5> md5;          // the decoded audio's, when there is a signature to check
  std::optional<std::string> failure;  // the first read error or damage found
  bool out_of_memory = false;          // a callback could not allocate
  std::vector<std::int32_t> frame;     // the current frame, channels interleaved
  std::size_t frame_position = 0;
  std::uint64_t decoded = 0;  // samples per channel so far
  std::uint64_t file_bytes = 0;
  std::optional<std::uint64_t> tag_offset;  // where a trailing ID3v1 tag may begin
  std::uint64_t delivered = 0;              // bytes handed to libFLAC so far
  bool ended = false;

  void note(std::string text) {
    if (!failure) failure = std::move(text);
  }
  // After every libFLAC call: its own allocations or a callback's may have failed.
  void check_allocations();
  std::size_t readable(const FLAC__StreamDecoder* decoder, std::size_t wanted);
  std::optional<std::string> frame_mismatch(const FLAC__FrameHeader& header) const;
  Status finish_stream();
  Result<std::size_t> next_frame();
};

namespace {

FLAC__StreamDecoderReadStatus on_read(const FLAC__StreamDecoder* decoder, FLAC__byte buffer[],
                                      std::size_t* bytes, void* client) {
  auto& state = *static_cast<FlacDecoder::State*>(client);
  // Once something went wrong, stop libFLAC from hunting through the rest of the file.
  if (state.failure || state.out_of_memory) return FLAC__STREAM_DECODER_READ_STATUS_ABORT;
  try {
    const std::size_t allowed = state.readable(decoder, *bytes);
    const auto got = allowed == 0 ? Result<std::size_t>(std::size_t{0})
                                  : state.file.read_some(std::span<unsigned char>(buffer, allowed));
    if (!got) {
      state.note(got.error());
      return FLAC__STREAM_DECODER_READ_STATUS_ABORT;
    }
    state.delivered += *got;
    *bytes = *got;
    if (*got > 0) return FLAC__STREAM_DECODER_READ_STATUS_CONTINUE;
    // libFLAC asks for more only while a frame still needs bytes; it would drop that frame
    // quietly, and a stream whose STREAMINFO does not count its samples would then end as if
    // whole.
    if (FLAC__stream_decoder_get_state(decoder) == FLAC__STREAM_DECODER_READ_FRAME) {
      state.note("the stream ends inside a frame");
    }
    return FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM;
  } catch (const std::bad_alloc&) {
    state.out_of_memory = true;
    return FLAC__STREAM_DECODER_READ_STATUS_ABORT;
  }
}

FLAC__StreamDecoderWriteStatus on_write(const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                        const FLAC__int32* const channel_data[], void* client) {
  auto& state = *static_cast<FlacDecoder::State*>(client);
  try {
    if (auto mismatch = state.frame_mismatch(frame->header)) {
      state.note(std::move(*mismatch));
      return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
    }
    const std::size_t channels = frame->header.channels;
    const std::size_t block = frame->header.blocksize;
    state.frame.resize(block * channels);
    for (std::size_t c = 0; c < channels; ++c) {
      const FLAC__int32* const source = channel_data[c];
      for (std::size_t i = 0; i < block; ++i) state.frame[i * channels + c] = source[i];
    }
    if (state.md5) state.md5->add(state.frame);
    state.frame_position = 0;
    state.decoded += block;
    return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
  } catch (const std::bad_alloc&) {
    state.out_of_memory = true;
    return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
  }
}

void on_metadata(const FLAC__StreamDecoder*, const FLAC__StreamMetadata* metadata, void* client) {
  auto& state = *static_cast<FlacDecoder::State*>(client);
  if (metadata->type != FLAC__METADATA_TYPE_STREAMINFO || state.info) return;
  const auto& info = metadata->data.stream_info;
  state.info = FlacInfo{info.sample_rate, static_cast<std::uint16_t>(info.channels),
                        static_cast<std::uint16_t>(info.bits_per_sample), info.total_samples};
  std::copy(std::begin(info.md5sum), std::end(info.md5sum), state.declared_md5.begin());
}

void on_error(const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus status, void* client) {
  auto& state = *static_cast<FlacDecoder::State*>(client);
  try {
    state.note(error_status_text(status));
  } catch (const std::bad_alloc&) {
    state.out_of_memory = true;
  }
}

constexpr const char* STOPPED_TEXT = "the decoder stopped";
constexpr std::size_t LIBFLAC_ROOM = std::size_t{64} << 20;
constexpr std::uint64_t ID3V1_BYTES = 128;

// Where an ID3v1 tag would begin: the last 128 bytes, when they start with "TAG". Whether they
// are one is only known once the stream reaches them (State::readable). Leaves the file at 0.
Result<std::optional<std::uint64_t>> id3v1_tag_offset(ReadOnlyFile& file) {
  const auto size = file.size();
  if (!size) return size.failure();
  if (*size < ID3V1_BYTES) return std::optional<std::uint64_t>();
  const std::uint64_t offset = *size - ID3V1_BYTES;
  std::array<unsigned char, 3> start{};
  if (const auto moved = file.seek_to(offset); !moved) return moved.failure();
  const auto got = file.read_full(start);
  if (!got) return got.failure();
  if (const auto back = file.seek_to(0); !back) return back.failure();
  const bool tag = *got == start.size() && start == std::array<unsigned char, 3>{'T', 'A', 'G'};
  return tag ? std::optional<std::uint64_t>(offset) : std::nullopt;
}

}  // namespace

Result<FlacDecoder> FlacDecoder::open(const std::string& path, Md5Check md5) {
  auto file = ReadOnlyFile::open(path);
  if (!file) return file.failure();
  auto state = std::make_unique<State>(std::move(*file));
  auto tag_offset = id3v1_tag_offset(state->file);
  if (!tag_offset) return tag_offset.failure();
  state->tag_offset = *tag_offset;
  state->decoder.reset(FLAC__stream_decoder_new());
  if (!state->decoder) throw std::bad_alloc();
  FLAC__StreamDecoder* const decoder = state->decoder.get();
  const auto started =
      FLAC__stream_decoder_init_stream(decoder, on_read, nullptr, nullptr, nullptr, nullptr,
                                       on_write, on_metadata, on_error, state.get());
  if (started == FLAC__STREAM_DECODER_INIT_STATUS_MEMORY_ALLOCATION_ERROR) throw std::bad_alloc();
  if (started != FLAC__STREAM_DECODER_INIT_STATUS_OK) return fail("the decoder could not start");
  const bool read = FLAC__stream_decoder_process_until_end_of_metadata(decoder);
  state->check_allocations();
  if (state->failure) return fail(*state->failure);
  const bool at_end = FLAC__stream_decoder_get_state(decoder) == FLAC__STREAM_DECODER_END_OF_STREAM;
  if (!read && !at_end) return fail(STOPPED_TEXT);
  if (!state->info) return fail("no FLAC stream header");
  if (state->info->sample_rate == 0) return fail("the sample rate is 0");
  if (md5 == Md5Check::verify && state->declared_md5 != Md5Digest{}) {
    state->md5.emplace(state->info->bits_per_sample);
  }
  const auto size = state->file.size();
  if (!size) return size.failure();
  state->file_bytes = *size;
  return FlacDecoder(std::move(state));
}

FlacDecoder::FlacDecoder(std::unique_ptr<State> state) : state_(std::move(state)) {}
FlacDecoder::FlacDecoder(FlacDecoder&&) noexcept = default;
FlacDecoder& FlacDecoder::operator=(FlacDecoder&&) noexcept = default;
FlacDecoder::~FlacDecoder() = default;

const FlacInfo& FlacDecoder::info() const { return *state_->info; }

std::uint64_t FlacDecoder::samples_hint() const {
  const FlacInfo& info = *state_->info;
  const std::uint64_t declared = info.total_samples * info.channels;
  return std::min(declared, state_->file_bytes);
}

// libFLAC reports a failed allocation both when memory runs out and when a damaged metadata block
// makes it ask for an absurd amount (an APPLICATION block shorter than its 4-byte identifier asks
// for nearly 4 GiB). What a sound stream needs stays far below LIBFLAC_ROOM (a frame of 65535
// samples in 8 channels takes 4 MiB), so while that much can still be had, the stream is at fault.
void FlacDecoder::State::check_allocations() {
  if (out_of_memory) throw std::bad_alloc();
  if (FLAC__stream_decoder_get_state(decoder.get()) !=
      FLAC__STREAM_DECODER_MEMORY_ALLOCATION_ERROR) {
    return;
  }
  void* const probe =
      ::mmap(nullptr, LIBFLAC_ROOM, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (probe == MAP_FAILED) throw std::bad_alloc();
  ::munmap(probe, LIBFLAC_ROOM);
  note("the stream asks for more memory than a FLAC stream can need");
}

// How much of the `wanted` bytes the next read may give libFLAC: everything up to a possible
// ID3v1 tag. Reaching it between two frames, the stream ends there and the tag is left unread.
// Reaching it inside the metadata or a frame, the 128 bytes are the stream's own (an untagged
// file whose last 128 bytes happen to start with "TAG") and are read like the rest.
std::size_t FlacDecoder::State::readable(const FLAC__StreamDecoder* d, std::size_t wanted) {
  if (!tag_offset) return wanted;
  const std::uint64_t left = *tag_offset - std::min(delivered, *tag_offset);
  if (left > 0) return static_cast<std::size_t>(std::min<std::uint64_t>(left, wanted));
  if (FLAC__stream_decoder_get_state(d) == FLAC__STREAM_DECODER_SEARCH_FOR_FRAME_SYNC) return 0;
  tag_offset.reset();
  return wanted;
}

std::optional<std::string> FlacDecoder::State::frame_mismatch(
    const FLAC__FrameHeader& header) const {
  if (!info || header.channels != info->channels ||
      header.bits_per_sample != info->bits_per_sample) {
    return "a frame's channels or sample width differ from the stream's";
  }
  if (header.sample_rate != info->sample_rate) {
    return "a frame's sample rate (" + std::to_string(header.sample_rate) +
           " Hz) differs from the stream's (" + std::to_string(info->sample_rate) + " Hz)";
  }
  const std::uint64_t total = info->total_samples;
  if (total != 0 && header.blocksize > total - std::min(decoded, total)) {
    return "the stream holds more than its " + std::to_string(total) + " samples per channel";
  }
  return std::nullopt;
}

// libFLAC drops a last frame that the file cuts short without a word, so the count decides.
Status FlacDecoder::State::finish_stream() {
  ended = true;
  const std::uint64_t total = info->total_samples;
  if (total != 0 && decoded < total) {
    failure = "the stream ends after " + std::to_string(decoded) + " of its " +
              std::to_string(total) + " samples per channel";
    return fail(*failure);
  }
  if (md5 && md5->finish() != declared_md5) {
    failure = "the decoded audio does not match the stream's MD5 signature";
    return fail(*failure);
  }
  return ok();
}

Result<std::size_t> FlacDecoder::State::next_frame() {
  frame.clear();
  frame_position = 0;
  FLAC__StreamDecoder* const d = decoder.get();
  const bool decoded_one = FLAC__stream_decoder_process_single(d);
  check_allocations();
  if (failure) return fail(*failure);
  if (!decoded_one) {
    failure = STOPPED_TEXT;
    return fail(*failure);
  }
  if (!frame.empty()) return frame.size();
  if (FLAC__stream_decoder_get_state(d) == FLAC__STREAM_DECODER_END_OF_STREAM) {
    if (const auto finished = finish_stream(); !finished) return finished.failure();
  }
  return std::size_t{0};
}

Result<std::size_t> FlacDecoder::read(std::span<std::int32_t> out) {
  State& s = *state_;
  if (s.failure) return fail(*s.failure);
  while (s.frame_position == s.frame.size()) {
    if (s.ended) return std::size_t{0};
    const auto next = s.next_frame();
    if (!next) return next;
  }
  const std::size_t count = std::min(out.size(), s.frame.size() - s.frame_position);
  std::copy_n(s.frame.begin() + static_cast<std::ptrdiff_t>(s.frame_position), count, out.begin());
  s.frame_position += count;
  return count;
}

}  // namespace lumoq

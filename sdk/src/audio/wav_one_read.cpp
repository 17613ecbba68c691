#include "audio/wav_one_read.hpp"

#include <algorithm>
#include <cstdint>
#include <future>
#include <latch>
#include <new>
#include <span>
#include <system_error>
#include <vector>

#include "audio/audio_stream.hpp"
#include "audio/block_ring.hpp"
#include "audio/float_blocks.hpp"
#include "audio/wav_mono.hpp"
#include "audio/wav_samples.hpp"
#include "lumoq/audio_hash.hpp"
#include "lumoq/fingerprint_stream.hpp"
#include "lumoq/read_only_file.hpp"
#include "lumoq/sha256.hpp"

namespace lumoq {

namespace {

// Blocks of the file hash's 1 MiB; enough of them that the slower consumer's pauses (the
// fingerprint works a piece at a time) do not hold back the audio hash, the longest of the three.
constexpr std::size_t kSlots = 8;
constexpr std::size_t kSlotBytes = 1'048'576;
// The fingerprint mixes samples to mono this many at a time (rounded down to whole groups).
constexpr std::size_t kMixRunSamples = 16384;
// The audio hash's values are made and hashed this many at a time: 16 KiB, which stays in the
// first-level cache between the two.
constexpr std::size_t kHashRunSamples = 4096;
// The reader with the file hash and the audio hash each keep a core busy.
constexpr std::size_t kHashThreads = 2;

enum Consumer : std::size_t { audio_hash_consumer, fingerprint_consumer, kConsumers };

// The sample bytes of the data chunk: [begin, end) in the file.
struct DataSpan {
  std::uint64_t begin;
  std::uint64_t end;
  std::uint64_t size() const { return end - begin; }
};

std::span<const unsigned char> data_part(const FileBlock& block, DataSpan data) {
  const std::uint64_t begin = std::max(block.offset, data.begin);
  const std::uint64_t end = std::min<std::uint64_t>(block.offset + block.bytes.size(), data.end);
  if (begin >= end) return {};
  return block.bytes.subspan(static_cast<std::size_t>(begin - block.offset),
                             static_cast<std::size_t>(end - begin));
}

// Calls `chunk(first, n)` for the whole samples of the data chunk in each block, `run` at a time:
// `first` points at the bytes of n samples of `sample_bytes` each.
template <class Chunk>
void for_each_sample_run(BlockRing& ring, Consumer me, std::size_t sample_bytes, std::size_t run,
                         DataSpan data, Chunk chunk) {
  while (const auto block = ring.next(me)) {
    const auto bytes = data_part(*block, data);
    const std::size_t count = bytes.size() / sample_bytes;
    for (std::size_t done = 0; done < count; done += run) {
      chunk(bytes.data() + done * sample_bytes, std::min(run, count - done));
    }
  }
}

// The audio hash of integer samples goes straight from their bytes to the values it hashes.
std::string hash_audio(BlockRing& ring, const StreamInfo& info, DataSpan data) {
  AudioHasher hasher(info.sample_rate, info.channels);
  const std::size_t sample_bytes = info.bits_per_sample / 8;
  const bool floating = info.format == SampleFormat::floating;
  std::vector<std::int32_t> values(kHashRunSamples);
  std::vector<float> reals(floating ? kHashRunSamples : 0);
  for_each_sample_run(ring, audio_hash_consumer, sample_bytes, kHashRunSamples, data,
                      [&](const unsigned char* first, std::size_t n) {
                        const auto out = std::span(values).first(n);
                        if (floating) {
                          const auto samples = std::span(reals).first(n);
                          decode_wav_floats(first, samples);
                          to_float_hash_values(samples, out);
                        } else {
                          decode_wav_hash_values(first, sample_bytes, out);
                        }
                        hasher.add(out);
                      });
  return std::move(hasher).finish();
}

// The fingerprint takes each block's samples mixed to mono straight from their bytes, a run of
// whole groups at a time.
AudioFields fingerprint_data(BlockRing& ring, const StreamInfo& info, DataSpan data) {
  const std::size_t workers = std::max<std::size_t>(fingerprint_workers(), kHashThreads + 1);
  AudioFingerprinter fingerprinter(info.sample_rate, info.channels, workers - kHashThreads);
  const WavMonoMix mix(info);
  const std::size_t sample_bytes = info.bits_per_sample / 8;
  // Runs of whole groups: the blocks hold whole groups, and so does the data chunk.
  const std::size_t run =
      std::max<std::size_t>(kMixRunSamples / mix.channels(), 1) * mix.channels();
  std::vector<float> mono(mix.groups(run));
  for_each_sample_run(ring, fingerprint_consumer, sample_bytes, run, data,
                      [&](const unsigned char* first, std::size_t n) {
                        mix.mix(first, n, mono.data());
                        fingerprinter.add_mono(std::span<const float>(mono).first(mix.groups(n)));
                      });
  return std::move(fingerprinter).finish();
}

struct ReadOutcome {
  std::string digest;
  std::optional<std::string> failure;  // "cannot read {}: {}"
  std::uint64_t data_read = 0;         // bytes of the data chunk read
};

// The next read: up to a slot, never across either end of the data chunk, and inside it whole
// groups of samples, so that the consumers see no sample cut in two.
std::size_t next_read(std::uint64_t position, DataSpan data, std::size_t frame_bytes,
                      std::size_t slot) {
  if (position < data.begin)
    return static_cast<std::size_t>(std::min<std::uint64_t>(slot, data.begin - position));
  if (position >= data.end) return slot;
  const std::size_t whole = slot - slot % frame_bytes;
  return static_cast<std::size_t>(std::min<std::uint64_t>(whole, data.end - position));
}

// OpenSSL's one-time set-up takes a few milliseconds. The audio hash's thread runs it while the
// reader reads the first blocks into the ring, which maps no memory. Nothing else runs meanwhile:
// OpenSSL handles memory running out during its set-up only when no other thread takes memory at
// the same time (see prepare_digests), so the set-up waits until every thread has started, and
// the fingerprint's thread starts its work only after it. A set-up that failed is not tried
// again: everyone waiting fails the way it did.
class DigestsReady {
 public:
  // The threads have started (or could not be): the set-up may begin.
  void begin() { started_.count_down(); }
  void prepare() {
    const Opening opening{done_};
    started_.wait();
    prepare_digests();
    ready_ = true;
  }
  void wait() {
    done_.wait();
    if (!ready_) throw std::bad_alloc();
  }

 private:
  struct Opening {
    std::latch& done;
    ~Opening() { done.count_down(); }
  };
  std::latch started_{1};
  std::latch done_{1};
  bool ready_ = false;  // written before done_ opens, read after
};

// The file hash: every byte of the file as it is now, block by block into the ring.
ReadOutcome read_and_hash(ReadOnlyFile& file, const std::string& path, BlockRing& ring,
                          DataSpan data, std::size_t frame_bytes, DigestsReady& digests) {
  ReadOutcome outcome;
  std::optional<Sha256> made;
  const auto sha = [&]() -> Sha256& {
    if (!made) {
      digests.wait();
      made.emplace();
    }
    return *made;
  };
  std::uint64_t position = 0;
  for (;;) {
    const auto slot = ring.slot_to_fill();
    const auto got =
        file.read_full(slot.first(next_read(position, data, frame_bytes, slot.size())));
    if (!got) {
      outcome.failure = "cannot read " + path + ": " + got.error();
      break;
    }
    if (*got == 0) break;
    ring.publish(position, *got);
    sha().update(slot.first(*got));
    outcome.data_read += data_part({position, slot.first(*got)}, data).size();
    position += *got;
  }
  ring.close();
  outcome.digest = sha().finish_hex();
  return outcome;
}

// Reads the stream to its end for its failure alone.
Status drain(AudioStream& stream) {
  return for_each_float_block(stream, [](std::span<const float>) {});
}

// Runs `work` as consumer `me` on a thread of its own; a consumer that fails leaves the ring, so
// that the reader never waits for it.
template <class Work>
auto consumer_thread(BlockRing& ring, Consumer me, Work work) {
  return std::async(std::launch::async, [&ring, me, work] {
    try {
      return work();
    } catch (...) {
      ring.leave(me);
      throw;
    }
  });
}

struct Closing {
  BlockRing& ring;
  ~Closing() { ring.close(); }
};

}  // namespace

Result<std::optional<AnalysedWav>> analyse_wav_in_one_read(const std::string& path) {
  auto stream = AudioStream::open(path, AudioFormat::wav);
  if (!stream) return stream.failure();
  const StreamInfo info = stream->info();
  const WavReader::DataChunk chunk = stream->wav_data().value();
  const DataSpan data{chunk.offset, chunk.offset + chunk.size};
  const std::size_t frame_bytes = std::size_t{info.channels} * (info.bits_per_sample / 8);
  // Samples the reader refuses whatever their bytes (integers wider than 32 bits).
  if (info.bits_per_sample > 32) {
    if (const Status decoded = drain(*stream); !decoded) return decoded.failure();
  }
  auto file = ReadOnlyFile::open(path);
  if (!file) {
    if (const Status decoded = drain(*stream); !decoded) return decoded.failure();
    return fail("cannot open " + path + ": " + file.error());
  }
  BlockRing ring(kSlots, kSlotBytes, kConsumers);
  DigestsReady digests;
  std::future<std::string> audio_hash;
  std::future<AudioFields> audio;
  ReadOutcome read;
  {
    const Closing closing{ring};
    try {
      audio_hash = consumer_thread(ring, audio_hash_consumer, [&] {
        digests.prepare();
        return hash_audio(ring, info, data);
      });
      audio = consumer_thread(ring, fingerprint_consumer, [&] {
        digests.wait();
        return fingerprint_data(ring, info, data);
      });
    } catch (const std::system_error&) {
      // The steps that the caller runs instead set OpenSSL up for themselves: the audio hash's
      // thread, if it started, is done with that first.
      ring.leave(audio_hash_consumer);
      ring.leave(fingerprint_consumer);
      digests.begin();
      if (audio_hash.valid()) digests.wait();
      return std::optional<AnalysedWav>();
    }
    digests.begin();
    read = read_and_hash(*file, path, ring, data, frame_bytes, digests);
  }
  AnalysedWav analysed{std::move(read.digest), audio_hash.get(), audio.get()};
  if (read.data_read < data.size()) {
    // The data ended early or could not be read: the decoder, reading on its own, says how.
    if (const Status decoded = drain(*stream); !decoded) return decoded.failure();
    if (read.failure) return fail(std::move(*read.failure));
    return std::optional<AnalysedWav>();
  }
  if (read.failure) return fail(std::move(*read.failure));
  return std::optional<AnalysedWav>(std::move(analysed));
}

}  // namespace lumoq

// The audio content hash of a file, streamed: each block of samples goes into the hash as it is
// decoded and nothing is kept.

#include <vector>

#include "audio/audio_hash_pass.hpp"
#include "audio/audio_stream.hpp"
#include "lumoq/audio_hash.hpp"

namespace lumoq {

namespace {

constexpr std::size_t kBlockSamples = 16384;

Status hash_integers(AudioStream& stream, AudioHasher& hasher) {
  const unsigned bits = stream.info().bits_per_sample;
  std::vector<std::int32_t> block(kBlockSamples);
  for (;;) {
    const auto got = stream.read(block);
    if (!got) return got.failure();
    if (*got == 0) return ok();
    const auto values = std::span(block).first(*got);
    to_integer_hash_values(values, bits);
    hasher.add(values);
  }
}

Status hash_floats(AudioStream& stream, AudioHasher& hasher) {
  std::vector<float> block(kBlockSamples);
  std::vector<std::int32_t> values(kBlockSamples);
  for (;;) {
    const auto got = stream.read(block);
    if (!got) return got.failure();
    if (*got == 0) return ok();
    const auto out = std::span(values).first(*got);
    to_float_hash_values(std::span<const float>(block).first(*got), out);
    hasher.add(out);
  }
}

}  // namespace

Result<std::optional<std::string>> audio_content_hash(const std::string& path) {
  return audio_content_hash(path, Md5Check::verify);
}

Result<std::optional<std::string>> audio_content_hash(const std::string& path, Md5Check md5) {
  const auto format = decoder_for_name(file_name_of(path));
  if (!format) return std::optional<std::string>();
  auto stream = AudioStream::open(path, *format, md5);
  if (!stream) return stream.failure();
  AudioHasher hasher(stream->info().sample_rate, stream->info().channels);
  const Status fed = stream->info().format == SampleFormat::floating
                         ? hash_floats(*stream, hasher)
                         : hash_integers(*stream, hasher);
  if (!fed) return fed.failure();
  return std::optional<std::string>(std::move(hasher).finish());
}

}  // namespace lumoq

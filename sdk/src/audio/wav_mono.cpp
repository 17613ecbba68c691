#include "audio/wav_mono.hpp"

#include <bit>

#include "audio/float_blocks.hpp"
#include "audio/little_endian.hpp"
#include "audio/wav_samples.hpp"

namespace lumoq {

namespace {

// Sample i of the data as the float the fingerprint takes.
template <std::size_t Bytes>
float integer_at(const unsigned char* bytes, std::size_t i, float scale) {
  return static_cast<float>(wav_integer<Bytes>(bytes + i * Bytes)) * scale;
}

float float_at(const unsigned char* bytes, std::size_t i, float) {
  return std::bit_cast<float>(load_u32le(bytes + i * 4));
}

// The count / channels groups of `count` samples, each summed in channel order and divided; the
// loop over whole groups of one or two channels is plain enough for the compiler to make it
// vectors.
template <float (*At)(const unsigned char*, std::size_t, float)>
void mix_samples(const unsigned char* bytes, std::size_t count, std::size_t channels, float scale,
                 float divisor, float* out) {
  const std::size_t whole = count / channels;  // a data chunk holds whole groups
  if (channels == 1) {
    for (std::size_t t = 0; t < whole; ++t) out[t] = At(bytes, t, scale) / divisor;
  } else if (channels == 2) {
    for (std::size_t t = 0; t < whole; ++t) {
      out[t] = (At(bytes, 2 * t, scale) + At(bytes, 2 * t + 1, scale)) / divisor;
    }
  } else {
    for (std::size_t t = 0; t < whole; ++t) {
      float sum = At(bytes, t * channels, scale);
      for (std::size_t c = 1; c < channels; ++c) sum += At(bytes, t * channels + c, scale);
      out[t] = sum / divisor;
    }
  }
}

}  // namespace

WavMonoMix::WavMonoMix(const StreamInfo& info)
    : sample_bytes_(info.bits_per_sample / 8),
      channels_(info.channels == 0 ? 1 : info.channels),
      floating_(info.format == SampleFormat::floating),
      scale_(integer_scale(info.bits_per_sample)),
      divisor_(static_cast<float>(channels_)) {}

void WavMonoMix::mix(const unsigned char* bytes, std::size_t count, float* out) const {
  if (count == 0) return;
  if (floating_) {
    mix_samples<float_at>(bytes, count, channels_, scale_, divisor_, out);
    return;
  }
  with_sample_width(sample_bytes_, [&](auto width) {
    mix_samples<integer_at<width>>(bytes, count, channels_, scale_, divisor_, out);
  });
}

}  // namespace lumoq

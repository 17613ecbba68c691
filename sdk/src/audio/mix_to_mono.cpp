// The mono mix: one float per time step, the group of channel samples summed in index order in
// float arithmetic and divided by the channel count.

#include <algorithm>
#include <vector>

#include "lumoq/audio.hpp"

namespace lumoq {

namespace {

void mix_whole_groups(const float* in, std::size_t channels, float divisor, float* out,
                      std::size_t groups) {
  if (channels == 1) {
    for (std::size_t t = 0; t < groups; ++t) out[t] = in[t] / divisor;
  } else if (channels == 2) {
    for (std::size_t t = 0; t < groups; ++t) out[t] = (in[2 * t] + in[2 * t + 1]) / divisor;
  } else {
    for (std::size_t t = 0; t < groups; ++t) {
      const float* const group = in + t * channels;
      float sum = group[0];
      for (std::size_t c = 1; c < channels; ++c) sum += group[c];
      out[t] = sum / divisor;
    }
  }
}

}  // namespace

MonoMixer::MonoMixer(std::uint16_t channels, std::size_t capacity)
    : channels_(channels == 0 ? 1 : channels), divisor_(static_cast<float>(channels_)) {
  mono_.reserve(capacity);
}

void MonoMixer::add(std::span<const float> interleaved) {
  std::size_t i = 0;
  while (filled_ > 0 && i < interleaved.size()) {
    partial_ += interleaved[i++];
    if (++filled_ == channels_) {
      mono_.push_back(partial_ / divisor_);
      filled_ = 0;
    }
  }
  const std::size_t groups = (interleaved.size() - i) / channels_;
  const std::size_t start = mono_.size();
  mono_.resize(start + groups);
  mix_whole_groups(interleaved.data() + i, channels_, divisor_, mono_.data() + start, groups);
  i += groups * channels_;
  if (i < interleaved.size()) {
    partial_ = interleaved[i++];
    filled_ = 1;
    for (; i < interleaved.size(); ++i, ++filled_) partial_ += interleaved[i];
  }
}

MonoSamples MonoMixer::finish() && {
  // The missing samples of a short last group count as silence.
  if (filled_ > 0) mono_.push_back(partial_ / divisor_);
  filled_ = 0;
  return std::move(mono_);
}

MonoSamples mix_to_mono(const DecodedAudio& audio) {
  const std::size_t channels = audio.channels == 0 ? 1 : audio.channels;
  MonoMixer mixer(audio.channels, (audio.samples.size() + channels - 1) / channels);
  mixer.add(audio.samples);
  return std::move(mixer).finish();
}

}  // namespace lumoq

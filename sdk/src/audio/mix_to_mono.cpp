#include <vector>

#include "lumoq/audio.hpp"

namespace lumoq {

std::vector<float> mix_to_mono(const DecodedAudio& audio) {
  const std::size_t c = audio.channels == 0 ? 1 : audio.channels;
  const std::vector<float>& in = audio.samples;
  const float divisor = static_cast<float>(c);
  std::vector<float> mono((in.size() + c - 1) / c);
  if (c == 1) {
    for (std::size_t i = 0; i < mono.size(); ++i) mono[i] = in[i] / divisor;
    return mono;
  }
  if (c == 2) {
    const std::size_t whole = in.size() / 2;
    for (std::size_t i = 0; i < whole; ++i) mono[i] = (in[2 * i] + in[2 * i + 1]) / divisor;
    if (whole < mono.size()) mono[whole] = in[2 * whole] / divisor;
    return mono;
  }
  for (std::size_t t = 0; t < mono.size(); ++t) {
    const std::size_t first = t * c;
    const std::size_t end = std::min(first + c, in.size());
    float sum = in[first];  // a missing sample of a short last chunk counts as silence
    for (std::size_t i = first + 1; i < end; ++i) sum += in[i];
    mono[t] = sum / divisor;
  }
  return mono;
}

}  // namespace lumoq

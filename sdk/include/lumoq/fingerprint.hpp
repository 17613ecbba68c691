#pragma once
// The fingerprint engine: resampling to 11025 Hz, the chroma fingerprint and its two text forms.
// Portable code without I/O: the same sources build natively and for the WebAssembly module.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace lumoq {

inline constexpr std::uint32_t TARGET_RATE = 11025;
inline constexpr std::size_t FRAME_SIZE = 4096;
inline constexpr std::size_t HOP_SIZE = 1365;
// Fewer words than this give neither a fingerprint text nor an ISCC Audio-Code in a FileReport.
inline constexpr std::size_t MIN_TEXT_WORDS = 24;
// Resampled signals of this many samples or more (about 27 hours at 11025 Hz) are not analysed:
// resample_to_11025 gives an empty signal for them, so they get no fingerprint.
inline constexpr std::uint64_t MAX_RESAMPLED_LENGTH = std::uint64_t{1} << 30;
// Nor are signals that would resample to more than this many outputs per input sample (rates
// below 2756.25 Hz): their cost would grow as 11025 / rate per input sample, so a file of a few
// kilobytes at 1 Hz would cost as much as a day of music. Four outputs per input keeps every rate
// in real use (8, 6, 5.5 and 4 kHz among them) and holds a file's work within a fixed multiple of
// its sample count.
inline constexpr double MAX_UPSAMPLING = 4.0;

using Fingerprint = std::vector<std::uint32_t>;

// The number of 16-bit samples that `count` samples at `rate` resample to: floor(r × count)
// with r = 11025 / rate, saturated at UINT64_MAX (a rate of 0 with samples saturates).
std::uint64_t resampled_length(std::size_t count, std::uint32_t rate);

// Whether `count` samples at `rate` resample to anything: a resampled length from 1 to
// MAX_RESAMPLED_LENGTH - 1, at no more than MAX_UPSAMPLING outputs per input sample.
bool within_resampling_limits(std::size_t count, std::uint32_t rate);

// Mono float samples at `rate` to signed 16-bit samples at 11025 Hz. A rate of 0 with samples
// has no sound output; callers must not pass it (it gives an empty signal, as does any signal
// outside within_resampling_limits).
std::vector<std::int16_t> resample_to_11025(std::span<const float> samples, std::uint32_t rate);

// The fingerprint words of mono float samples at `rate` (empty for too little audio).
// Callers must not pass a rate of 0 with samples.
Fingerprint fingerprint_samples(std::span<const float> samples, std::uint32_t rate);

// Standard padded Base64 of the words, each little-endian.
std::string fingerprint_text(std::span<const std::uint32_t> words);

// "ISCC:" and 16 Base32 characters: the 64-bit ISCC Audio-Code of the words (any count).
std::string iscc_audio_code(std::span<const std::uint32_t> words);

}  // namespace lumoq

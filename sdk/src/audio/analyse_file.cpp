// analyse_file: metadata, format by name, decoding and fingerprint, file hash, audio hash.
//
// A WAV file is read once, its blocks going to the file hash, the audio hash and the fingerprint
// at the same time (wav_one_read.cpp). For a FLAC name, and for a WAV file that cannot be read
// that way, the three file passes are independent, so the file hash and the audio hash run beside
// the decoding on threads of their own. Their outcomes are only looked at after all three have
// finished, in the order of the steps, so the record and the error that wins are those of running
// the steps one after the other.

#include <sys/stat.h>

#include <cerrno>
#include <future>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

#include "audio/audio_fingerprint.hpp"
#include "audio/audio_hash_pass.hpp"
#include "audio/wav_one_read.hpp"
#include "lumoq/analysis.hpp"
#include "lumoq/audio.hpp"
#include "lumoq/audio_hash.hpp"
#include "lumoq/io_error.hpp"
#include "lumoq/sha256.hpp"

namespace lumoq {

namespace {

// Runs `work` on a thread of its own, or later on the caller's thread when no thread can start.
template <class Work>
auto beside(Work work) {
  try {
    return std::async(std::launch::async, work);
  } catch (const std::system_error&) {
    return std::async(std::launch::deferred, work);
  }
}

FileReport base_report(const std::string& path, const struct stat& info) {
  FileReport report;
  report.path = path;
  report.name = std::string(file_name_of(path));
  report.bytes = static_cast<std::uint64_t>(info.st_size);
  return report;
}

FileReport with_audio(FileReport report, AnalysedWav analysed) {
  report.file_sha256 = std::move(analysed.file_sha256);
  report.audio_sha256 = std::move(analysed.audio_sha256);
  report.fingerprint = std::move(analysed.audio.fingerprint);
  report.iscc = std::move(analysed.audio.iscc);
  report.seconds = analysed.audio.seconds;
  return report;
}

}  // namespace

Result<FileReport> analyse_file(const std::string& path) {
  if (path_has_nul(path)) return fail("cannot read " + path + ": " + std::string(NUL_IN_PATH_TEXT));
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    return fail("cannot read " + path + ": " + io_error_text(errno));
  }
  if (!S_ISREG(info.st_mode)) return fail(path + " is not a file");
  FileReport report = base_report(path, info);
  const auto format = decoder_for_name(report.name);
  if (!format) {
    auto file_hash = file_sha256(path);
    if (!file_hash) return file_hash.failure();
    report.file_sha256 = std::move(*file_hash);
    return report;
  }
  if (*format == AudioFormat::wav) {
    auto once = analyse_wav_in_one_read(path);
    if (!once) return once.failure();
    if (*once) return with_audio(std::move(report), std::move(**once));
  }
  prepare_digests();
  auto file_hash = beside([&path] { return file_sha256(path); });
  // The decoding checks a FLAC file's MD5 signature, and its failure comes first.
  auto audio_hash = beside([&path] { return audio_content_hash(path, Md5Check::skip); });
  auto audio = fingerprint_audio(path, *format);
  auto file_digest = file_hash.get();
  auto audio_digest = audio_hash.get();
  if (!audio) return audio.failure();
  if (!file_digest) return file_digest.failure();
  if (!audio_digest) return audio_digest.failure();
  return with_audio(std::move(report),
                    AnalysedWav{std::move(*file_digest), std::move(**audio_digest), *audio});
}

}  // namespace lumoq

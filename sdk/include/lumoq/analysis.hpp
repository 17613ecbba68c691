#pragma once
// File analysis: one path in, one FileReport (or an error text) out.

#include <cstdint>
#include <optional>
#include <string>

#include "lumoq/result.hpp"

namespace lumoq {

struct FileReport {
  std::string path;
  std::string name;
  std::uint64_t bytes = 0;
  std::string file_sha256;
  std::optional<std::string> audio_sha256;
  std::optional<std::string> fingerprint;
  std::optional<std::string> iscc;
  std::optional<double> seconds;
};

// Blocking: hashes the file and, for WAV and FLAC names, decodes and fingerprints it.
Result<FileReport> analyse_file(const std::string& path);

// The report as one JSON object, keys in declared order, no white space.
std::string file_report_json(const FileReport& report);

// A "seconds" value as JSON: the shortest decimal that reads back as the same double ("3.0",
// "5.573", "1e16", "1.5e-7"), or null when it is not finite.
std::string json_seconds(double value);

}  // namespace lumoq

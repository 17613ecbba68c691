/*
 * Gives the two file operations used by the commands: a stat-based length and a bounded whole-file
 * read. Both reject a path containing NUL before touching the file system. read_whole_file reads
 * into a buffer sized from the expected length and grows it if the file turns out to be longer, so
 * it follows what is actually read rather than the earlier stat.
 */
#include "commands/file_reading.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <span>
#include <utility>

#include "lumoq/io_error.hpp"
#include "lumoq/read_only_file.hpp"

namespace lumoq {

namespace {

constexpr std::size_t GROWTH_STEP = std::size_t{1} << 24;  // 16 MiB more when a file grows

}  // namespace

Result<std::uint64_t> file_length(const std::string& path) {
  // c_str() would end the path at the first NUL and point to a different file, so such a path is
  // refused here.
  if (path_has_nul(path)) return fail(std::string(NUL_IN_PATH_TEXT));
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return fail(io_error_text(errno));
  // When special_file_text returns a refusal for the file's mode, that text becomes the failure.
  if (auto refusal = special_file_text(path, status.st_mode)) return fail(std::move(*refusal));
  return static_cast<std::uint64_t>(status.st_size);
}

Result<Bytes> read_whole_file(const std::string& path, std::uint64_t expected_length,
                              std::uint64_t limit, const std::string& over_limit) {
  if (path_has_nul(path)) return fail(std::string(NUL_IN_PATH_TEXT));
  auto file = ReadOnlyFile::open(path);
  if (!file) return file.failure();
  // One byte beyond the limit tells a file that is too long from one that fits exactly.
  const std::size_t ceiling = static_cast<std::size_t>(limit) + 1;
  // For an expected 100 bytes the buffer holds 101. A read of 100 bytes followed by a zero read
  // ends the loop with 100, without the buffer ever growing.
  Bytes buffer(static_cast<std::size_t>(std::min(expected_length, limit)) + 1);
  std::size_t filled = 0;
  for (;;) {
    if (filled == buffer.size()) {
      // A full buffer at the ceiling means limit + 1 bytes have arrived, which is enough to know
      // the file is over the limit.
      if (buffer.size() >= ceiling) return fail(over_limit);
      // A file that grew is read in steps of 16 MiB more, never going past the ceiling.
      buffer.resize(std::min(ceiling, buffer.size() + GROWTH_STEP));
    }
    const auto got = file->read_some(std::span(buffer).subspan(filled));
    if (!got) return got.failure();
    if (*got == 0) break;
    filled += *got;
  }
  if (filled > limit) return fail(over_limit);
  // Trims the unused spare bytes, so the result holds exactly what was read.
  buffer.resize(filled);
  return buffer;
}

}  // namespace lumoq

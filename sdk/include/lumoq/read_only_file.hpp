#pragma once
// A file opened read-only by path, closed when the object goes. Failures carry the system's
// I/O error text ("No such file or directory (os error 2)"), or the refusal of a path that names
// a named pipe, a socket or a device (special_file_text).

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "lumoq/result.hpp"

namespace lumoq {

// "{path} is a named pipe, not a file" (or a socket, a character device, a block device) when
// `mode` is none of a regular file's and a directory's; nothing for those two. Reading such a
// path could wait for ever (a pipe no one writes to) or never end (/dev/zero).
std::optional<std::string> special_file_text(const std::string& path, mode_t mode);

class ReadOnlyFile {
 public:
  // Refuses what special_file_text names without reading from it and without waiting on it: a
  // named pipe is opened without blocking and refused before its first read, so a path swapped
  // for one after its metadata was taken cannot hold the caller either.
  static Result<ReadOnlyFile> open(const std::string& path);

  ReadOnlyFile(ReadOnlyFile&& other) noexcept;
  ReadOnlyFile& operator=(ReadOnlyFile&& other) noexcept;
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;
  ~ReadOnlyFile();

  // One read of at most buffer.size() bytes: the count read, 0 at the end of the file.
  Result<std::size_t> read_some(std::span<unsigned char> buffer);
  // Reads until the buffer is full or the file ends: the count read.
  Result<std::size_t> read_full(std::span<unsigned char> buffer);
  // Moves to an absolute offset (past the end is allowed; reads there give 0).
  Status seek_to(std::uint64_t offset);
  // The current length of the file.
  Result<std::uint64_t> size() const;

 private:
  explicit ReadOnlyFile(int fd) : fd_(fd) {}
  int fd_ = -1;
};

}  // namespace lumoq

#pragma once
// A file opened read-only by path, closed when the object goes. Failures carry the system's
// I/O error text ("No such file or directory (os error 2)").

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "lumoq/result.hpp"

namespace lumoq {

class ReadOnlyFile {
 public:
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

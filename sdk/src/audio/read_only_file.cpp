/*
 * Opens a path for reading as a file descriptor owned by ReadOnlyFile, refusing pipes, sockets and
 * devices with a message naming what the path is. `open` checks the descriptor's type after
 * opening and then clears the non-blocking flag. Reads retry on EINTR, and `read_full` loops until
 * the buffer is full or the file ends. Moves hand over the descriptor and leave -1 in the source,
 * so only one object closes it.
 */
#include "lumoq/read_only_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "lumoq/io_error.hpp"

namespace lumoq {

namespace {

const char* special_file_kind(mode_t mode) {
  if (S_ISREG(mode) || S_ISDIR(mode)) return nullptr;
  if (S_ISFIFO(mode)) return "a named pipe";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  return "a special file";
}

// Why `path` could not be opened: a socket or a device without a driver fails to open at all,
// and is then refused for what it is rather than with the system's text.
Failure open_failure(const std::string& path, int error_number) {
  struct stat info {};
  // stat follows the path again, and if it fails, the open's own error is reported.
  if (::stat(path.c_str(), &info) == 0) {
    if (auto refusal = special_file_text(path, info.st_mode)) return fail(std::move(*refusal));
  }
  return fail(io_error_text(error_number));
}

}  // namespace

std::optional<std::string> special_file_text(const std::string& path, mode_t mode) {
  const char* const kind = special_file_kind(mode);
  if (kind == nullptr) return std::nullopt;
  return path + " is " + kind + ", not a file";
}

Result<ReadOnlyFile> ReadOnlyFile::open(const std::string& path) {
  int fd = -1;
  do {
    // O_NONBLOCK: opening a named pipe would otherwise wait for a writer.
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return open_failure(path, errno);
  // Owning the descriptor before any check closes it on every early return below.
  ReadOnlyFile file(fd);
  struct stat info {};
  if (::fstat(fd, &info) != 0) return fail(io_error_text(errno));
  // Checked on the descriptor itself, so the type judged is that of what was actually opened.
  if (auto refusal = special_file_text(path, info.st_mode)) return fail(std::move(*refusal));
  const int flags = ::fcntl(fd, F_GETFL);
  // Clearing O_NONBLOCK makes later reads wait for data instead of failing with EAGAIN.
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    return fail(io_error_text(errno));
  }
  return file;
}

ReadOnlyFile::ReadOnlyFile(ReadOnlyFile&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

ReadOnlyFile& ReadOnlyFile::operator=(ReadOnlyFile&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

ReadOnlyFile::~ReadOnlyFile() {
  if (fd_ >= 0) ::close(fd_);
}

Result<std::size_t> ReadOnlyFile::read_some(std::span<unsigned char> buffer) {
  for (;;) {
    const ssize_t got = ::read(fd_, buffer.data(), buffer.size());
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR) return fail(io_error_text(errno));
  }
}

Result<std::size_t> ReadOnlyFile::read_full(std::span<unsigned char> buffer) {
  std::size_t total = 0;
  while (total < buffer.size()) {
    auto got = read_some(buffer.subspan(total));
    if (!got) return got.failure();
    // Zero means end of file, so a total short of the buffer tells the caller the file ended
    // early.
    if (*got == 0) break;
    total += *got;
  }
  return total;
}

Status ReadOnlyFile::seek_to(std::uint64_t offset) {
  // Offsets beyond INT64_MAX would turn negative as off_t.
  if (offset > static_cast<std::uint64_t>(INT64_MAX)) return fail(io_error_text(EINVAL));
  if (::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) < 0) return fail(io_error_text(errno));
  return ok();
}

Result<std::uint64_t> ReadOnlyFile::size() const {
  struct stat info {};
  if (::fstat(fd_, &info) != 0) return fail(io_error_text(errno));
  return static_cast<std::uint64_t>(info.st_size);
}

}  // namespace lumoq

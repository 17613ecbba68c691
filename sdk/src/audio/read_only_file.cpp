#include "lumoq/read_only_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "lumoq/io_error.hpp"

namespace lumoq {

Result<ReadOnlyFile> ReadOnlyFile::open(const std::string& path) {
  int fd = -1;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return fail(io_error_text(errno));
  return ReadOnlyFile(fd);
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
    if (*got == 0) break;
    total += *got;
  }
  return total;
}

Status ReadOnlyFile::seek_to(std::uint64_t offset) {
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

#pragma once
// Test helper: paths in a TempDir that name something other than a regular file (a named pipe
// that no one writes to, a listening Unix socket, and a link to the character device /dev/zero),
// for the tests that every reader refuses them at once and reads nothing from them.

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/temp_dir.hpp"

namespace lumoq::testing {

struct SpecialFile {
  std::string path;
  std::string kind;  // as the refusal names it: "a named pipe"
};

class SpecialFiles {
 public:
  // The names end in `suffix` (".flac" for one), so that the readers chosen by name take them.
  SpecialFiles(const TempDir& dir, const std::string& suffix) {
    const std::string pipe = dir.path("pipe" + suffix);
    if (::mkfifo(pipe.c_str(), 0600) != 0) throw std::runtime_error("mkfifo failed");
    const std::string socket = dir.path("socket" + suffix);
    socket_ = listening_socket(socket);
    const std::string zero = dir.path("zero" + suffix);
    std::filesystem::create_symlink("/dev/zero", zero);
    files_ = {{pipe, "a named pipe"}, {socket, "a socket"}, {zero, "a character device"}};
  }
  ~SpecialFiles() { ::close(socket_); }
  SpecialFiles(const SpecialFiles&) = delete;
  SpecialFiles& operator=(const SpecialFiles&) = delete;

  const std::vector<SpecialFile>& all() const { return files_; }

  // Opens the pipe's writing end for a moment: a reader stuck opening the pipe goes on and reads
  // its end, so that a test of a reader that would wait there fails instead of hanging.
  void release_pipe() const {
    const int fd = ::open(files_.front().path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) ::close(fd);
  }

  // `work()` run on a thread of its own; nothing when it has not finished within `ceiling` (a
  // reader waiting on the pipe), after which the pipe is released until the thread has ended.
  template <class Work>
  auto within(std::chrono::seconds ceiling, Work work) const -> std::optional<decltype(work())> {
    // A thread and a flag rather than std::async: g++ 12 warns falsely on a std::future of a
    // Result holding a vector.
    std::mutex mutex;
    std::condition_variable finished;
    std::optional<decltype(work())> result;
    bool done = false;
    std::thread worker([&] {
      auto value = work();
      const std::lock_guard lock(mutex);
      result.emplace(std::move(value));
      done = true;
      finished.notify_all();
    });
    std::unique_lock lock(mutex);
    const bool in_time = finished.wait_for(lock, ceiling, [&] { return done; });
    while (!done) {
      release_pipe();
      finished.wait_for(lock, std::chrono::milliseconds(100), [&] { return done; });
    }
    lock.unlock();
    worker.join();
    if (!in_time) return std::nullopt;
    return result;
  }

 private:
  static int listening_socket(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) throw std::runtime_error("socket path too long");
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd, 1) != 0) {
      if (fd >= 0) ::close(fd);
      throw std::runtime_error("cannot make a Unix socket");
    }
    return fd;
  }

  int socket_ = -1;
  std::vector<SpecialFile> files_;
};

// What a reader says of a special file.
inline std::string not_a_file_text(const SpecialFile& file) {
  return file.path + " is " + file.kind + ", not a file";
}

}  // namespace lumoq::testing

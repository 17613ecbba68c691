#pragma once
// Test helper: a program run as a process of its own on one argument, optionally under an
// address-space limit (what `prlimit --as` sets), with its output and errors kept in files of
// a temporary directory and its peak resident memory measured.

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "support/temp_dir.hpp"

namespace lumoq::testing {

struct ChildRun {
  int status = -1;  // the exit status, or 128 + the signal that ended the process
  long peak_kib = 0;
  std::string out;
  std::string err;
};

inline std::string file_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// `program argument`, its address space limited to `limit` bytes when `limit` is not 0; a
// process still running after `deadline` is killed (status 128 + 9).
inline ChildRun run_child(const TempDir& dir, const char* program, const std::string& argument,
                          std::uint64_t limit = 0,
                          std::chrono::seconds deadline = std::chrono::seconds(600)) {
  const std::string out = dir.path("out"), err = dir.path("err");
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int out_fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err_fd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(out_fd, 1);
    ::dup2(err_fd, 2);
    if (limit != 0) {
      const rlimit as{limit, limit};
      ::setrlimit(RLIMIT_AS, &as);
    }
    ::execl(program, program, argument.c_str(), nullptr);
    ::_exit(126);
  }
  ChildRun run;
  if (pid < 0) return run;
  const auto until = std::chrono::steady_clock::now() + deadline;
  int raw = 0;
  rusage usage{};
  for (;;) {
    const pid_t done = ::wait4(pid, &raw, WNOHANG, &usage);
    if (done == pid) break;
    if (done < 0) return run;
    if (std::chrono::steady_clock::now() > until) {
      ::kill(pid, SIGKILL);
      ::wait4(pid, &raw, 0, &usage);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
  run.peak_kib = usage.ru_maxrss;
  run.out = file_text(out);
  run.err = file_text(err);
  return run;
}

}  // namespace lumoq::testing

#pragma once
// The shell probe as a child process, on the display in DISPLAY or on a private Xvfb when
// there is none: checks are sent to its page as events on its stdin, and the page's reports
// come back as JSON lines on its stdout.

#include <sys/types.h>

#include <chrono>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "lumoq/result.hpp"

namespace lumoq::bench {

class ProbeSession {
 public:
  static Result<std::unique_ptr<ProbeSession>> start(const std::string& probe);
  ~ProbeSession();
  ProbeSession(const ProbeSession&) = delete;
  ProbeSession& operator=(const ProbeSession&) = delete;

  // Has the page run `check` with `payload` (an object); its report's "resolved" value.
  Result<nlohmann::json> check(const std::string& check, nlohmann::json payload,
                               std::chrono::seconds timeout = std::chrono::seconds(60));

 private:
  ProbeSession() = default;
  Result<std::string> line(std::chrono::steady_clock::time_point deadline);

  pid_t xvfb_ = -1;
  pid_t probe_ = -1;
  int to_probe_ = -1;
  int from_probe_ = -1;
  std::string buffer_;
};

}  // namespace lumoq::bench

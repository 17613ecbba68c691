#pragma once
// One JSON value per line on stdout, whole lines only, from any thread: how the peers driver
// tells the test what its doubles received.

#include <cstdio>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>

namespace lumoq::e2e {

class JsonLines {
 public:
  void write(const nlohmann::json& value) {
    const std::string line =
        value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    const std::lock_guard lock(mutex_);
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
  }

 private:
  std::mutex mutex_;
};

}  // namespace lumoq::e2e

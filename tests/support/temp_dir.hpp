#pragma once
// Test helper: a fresh directory under the system's temporary directory, removed with all it
// holds when the object goes.

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

namespace lumoq::testing {

class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "lumoq-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    root_ = pattern;
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& root() const { return root_; }
  // A path inside the directory.
  std::string path(std::string_view name) const { return (root_ / name).string(); }

  // Writes `bytes` to a file of that name and returns its path.
  std::string write(std::string_view name, std::span<const unsigned char> bytes) const {
    const std::string target = path(name);
    std::ofstream out(target, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return target;
  }
  std::string write(std::string_view name, std::string_view text) const {
    return write(name, std::span(reinterpret_cast<const unsigned char*>(text.data()), text.size()));
  }

 private:
  std::filesystem::path root_;
};

}  // namespace lumoq::testing

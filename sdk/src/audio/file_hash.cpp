// The file hash: every byte of the file as it is now, through one 1 MiB buffer.

#include <cstddef>
#include <vector>

#include "lumoq/read_only_file.hpp"
#include "lumoq/sha256.hpp"

namespace lumoq {

namespace {
constexpr std::size_t kReadBufferBytes = 1'048'576;
}

Result<std::string> file_sha256(const std::string& path) {
  auto file = ReadOnlyFile::open(path);
  if (!file) return fail("cannot open " + path + ": " + file.error());
  std::vector<unsigned char> buffer(kReadBufferBytes);  // zero-filled, once per call
  Sha256 sha;
  for (;;) {
    const auto got = file->read_some(buffer);
    if (!got) return fail("cannot read " + path + ": " + got.error());
    if (*got == 0) break;
    sha.update(std::span<const unsigned char>(buffer.data(), *got));
  }
  return sha.finish_hex();
}

}  // namespace lumoq

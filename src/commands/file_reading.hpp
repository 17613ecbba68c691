#pragma once
// The blocking file steps of "read_audio": a path's length (following symbolic links) and the
// whole file into one buffer. Failures are the system's I/O error texts, and both steps refuse a
// named pipe, a socket or a device ("{path} is a named pipe, not a file") without reading from
// it. A directory passes the first step and fails the read with the system's text.

#include <cstdint>
#include <string>

#include "call/call.hpp"
#include "lumoq/result.hpp"

namespace lumoq {

Result<std::uint64_t> file_length(const std::string& path);

// Reads from the start to the end, expecting about expected_length bytes. A file that yields
// more than limit bytes (it grew since its length was taken) is not read further: the result is
// the failure text `over_limit`, and at most limit + 1 bytes were read.
Result<Bytes> read_whole_file(const std::string& path, std::uint64_t expected_length,
                              std::uint64_t limit, const std::string& over_limit);

}  // namespace lumoq

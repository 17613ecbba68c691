#pragma once
// The text of a system I/O error as the user sees it: "No such file or directory (os error 2)".

#include <string>
#include <string_view>

namespace lumoq {

std::string io_error_text(int error_number);

// A path with a NUL byte would be cut short by the system and name another file: it is refused
// with this text before any file operation.
inline constexpr std::string_view NUL_IN_PATH_TEXT = "the path contains a NUL byte";

inline bool path_has_nul(const std::string& path) { return path.find('\0') != std::string::npos; }

}  // namespace lumoq

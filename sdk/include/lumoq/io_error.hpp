#pragma once
// The text of a system I/O error as the user sees it: "No such file or directory (os error 2)".

#include <string>

namespace lumoq {

std::string io_error_text(int error_number);

}  // namespace lumoq

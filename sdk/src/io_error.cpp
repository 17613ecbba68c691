#include "lumoq/io_error.hpp"

#include <cstring>

namespace lumoq {

std::string io_error_text(int error_number) {
  char buffer[256];
  // GNU strerror_r: returns a pointer to the text, which may or may not be `buffer`.
  const char* const description = strerror_r(error_number, buffer, sizeof buffer);
  return std::string(description) + " (os error " + std::to_string(error_number) + ")";
}

}  // namespace lumoq

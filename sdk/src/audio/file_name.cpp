// Which decoder a file's name selects: by its extension alone, never by its content.

#include <optional>
#include <string>
#include <string_view>

#include "lumoq/audio.hpp"

namespace lumoq {

std::string_view file_name_of(std::string_view path) {
  const auto slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::optional<AudioFormat> decoder_for_name(std::string_view name) {
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return std::nullopt;
  std::string extension(name.substr(dot + 1));
  for (char& c : extension) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  if (extension == "wav" || extension == "wave") return AudioFormat::wav;
  if (extension == "flac") return AudioFormat::flac;
  return std::nullopt;
}

}  // namespace lumoq

#pragma once
// Writing pictures out: the raw bytes as they are, or a PNG file (8-bit RGBA, no time stamp,
// so equal pictures give equal files).

#include <filesystem>

#include "lumoq/result.hpp"
#include "picture.hpp"

namespace lumoq::icon {

Status write_raw(const Picture& picture, const std::filesystem::path& path);
Status write_png(const Picture& picture, const std::filesystem::path& path);

}  // namespace lumoq::icon

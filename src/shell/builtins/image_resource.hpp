#pragma once
// An image resource: RGBA pixels, 8 bits a channel, rows top to bottom.

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstdint>
#include <vector>

#include "lumoq/result.hpp"
#include "shell/builtins/resource_table.hpp"
#include "shell/gobject_ref.hpp"

namespace lumoq::shell {

struct ImageResource final : Resource {
  static constexpr const char* KIND = "image";
  std::string_view kind() const override { return KIND; }

  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // width * height * 4

  // A pixbuf of its own copy of the pixels.
  GRef<GdkPixbuf> pixbuf() const;
};

// From pixels: fails unless there are exactly width * height * 4 bytes of a non-empty image.
Result<ImageResource> image_from_rgba(std::vector<std::uint8_t> rgba, std::uint32_t width,
                                      std::uint32_t height);
// From the bytes of an image file (PNG, JPEG, ... whatever GdkPixbuf reads).
Result<ImageResource> image_from_file_bytes(const std::vector<std::uint8_t>& bytes);
Result<ImageResource> image_from_path(const std::string& path);

}  // namespace lumoq::shell

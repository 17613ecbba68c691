/*
 * Writes a Picture either as its bytes unchanged or as a PNG through libpng's simplified write
 * API. Either way, it reports failure as a Status naming the path.
 */
#include "picture_files.hpp"

#include <png.h>

#include <cstring>
#include <fstream>
#include <string>

namespace lumoq::icon {

Status write_raw(const Picture& picture, const std::filesystem::path& path) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(picture.rgba.data()),
            static_cast<std::streamsize>(picture.rgba.size()));
  out.close();
  // Checked after close, so that a failure to open, write or flush all shows up here.
  if (!out) return fail("cannot write " + path.string());
  return ok();
}

Status write_png(const Picture& picture, const std::filesystem::path& path) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(picture.size);
  image.height = static_cast<png_uint_32>(picture.size);
  image.format = PNG_FORMAT_RGBA;
  // The row stride is size * 4 bytes, matching Picture's unpadded rows.
  const bool written = png_image_write_to_file(&image, path.c_str(), 0, picture.rgba.data(),
                                               picture.size * 4, nullptr) != 0;
  // The message is copied out before the image is freed.
  const std::string message = image.message;
  png_image_free(&image);
  if (!written) return fail("cannot write " + path.string() + ": " + message);
  return ok();
}

}  // namespace lumoq::icon

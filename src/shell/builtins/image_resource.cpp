/*
 * Turns pixels, image-file bytes or a file path into ImageResource values holding tightly packed
 * RGBA, and turns those back into a GdkPixbuf. Raw pixels are checked against MAX_SIDE and against
 * the exact byte count. File bytes go through a GdkPixbufLoader and paths through
 * gdk_pixbuf_new_from_file, and both decoded pixbufs pass through from_pixbuf, which forces an
 * alpha channel and strips row padding. error_text turns GLib errors into text and frees them.
 */
#include "shell/builtins/image_resource.hpp"

#include <cstring>
#include <string>

namespace lumoq::shell {

namespace {

// Largest side accepted; more than any icon or menu picture needs.
constexpr std::uint32_t MAX_SIDE = 16384;

// Takes ownership of the error: its message is copied before g_error_free.
std::string error_text(GError* error) {
  std::string text = error ? error->message : "unknown error";
  if (error) g_error_free(error);
  return text;
}

ImageResource from_pixbuf(GdkPixbuf* source) {
  GRef<GdkPixbuf> pixbuf(gdk_pixbuf_add_alpha(source, FALSE, 0, 0, 0));  // always 4 channels
  ImageResource image;
  image.width = gdk_pixbuf_get_width(pixbuf.get());
  image.height = gdk_pixbuf_get_height(pixbuf.get());
  // The rowstride may exceed width * 4 because rows can be padded, so rows are copied one at a
  // time into a packed buffer; a 3-pixel row takes 12 bytes whatever the stride.
  const int stride = gdk_pixbuf_get_rowstride(pixbuf.get());
  const guchar* pixels = gdk_pixbuf_read_pixels(pixbuf.get());
  const std::size_t row = std::size_t(image.width) * 4;
  image.rgba.resize(row * image.height);
  for (int y = 0; y < image.height; ++y) {
    std::memcpy(image.rgba.data() + row * y, pixels + std::size_t(stride) * y, row);
  }
  return image;
}

}  // namespace

GRef<GdkPixbuf> ImageResource::pixbuf() const {
  // g_bytes_new copies the pixels and the pixbuf keeps its own reference to the bytes, so our
  // reference can be dropped here and the result never shares memory with rgba.
  GBytes* bytes = g_bytes_new(rgba.data(), rgba.size());
  GRef<GdkPixbuf> out(
      gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8, width, height, width * 4));
  g_bytes_unref(bytes);
  return out;
}

Result<ImageResource> image_from_rgba(std::vector<std::uint8_t> rgba, std::uint32_t width,
                                      std::uint32_t height) {
  if (width == 0 || height == 0 || width > MAX_SIDE || height > MAX_SIDE) {
    return fail("an image is 1 to " + std::to_string(MAX_SIDE) + " pixels a side, not " +
                std::to_string(width) + " x " + std::to_string(height));
  }
  // This is at most 16384 * 16384 * 4 = 1073741824, which fits in size_t; a 2 x 3 image needs 24
  // bytes.
  const std::size_t wanted = std::size_t(width) * height * 4;
  if (rgba.size() != wanted) {
    return fail("an RGBA image of " + std::to_string(width) + " x " + std::to_string(height) +
                " needs " + std::to_string(wanted) + " bytes, not " + std::to_string(rgba.size()));
  }
  ImageResource image;
  image.width = int(width);
  image.height = int(height);
  image.rgba = std::move(rgba);
  return image;
}

Result<ImageResource> image_from_file_bytes(const std::vector<std::uint8_t>& bytes) {
  GRef<GdkPixbufLoader> loader(gdk_pixbuf_loader_new());
  GError* error = nullptr;
  if (!gdk_pixbuf_loader_write(loader.get(), bytes.data(), bytes.size(), &error) ||
      !gdk_pixbuf_loader_close(loader.get(), &error)) {
    if (!error) gdk_pixbuf_loader_close(loader.get(), nullptr);
    return fail("cannot read the image: " + error_text(error));
  }
  // from_pixbuf copies the pixels out, so the result does not depend on the loader once the loader
  // is released.
  GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader.get());  // owned by the loader
  if (!pixbuf) return fail("cannot read the image: no picture in the bytes");
  return from_pixbuf(pixbuf);
}

Result<ImageResource> image_from_path(const std::string& path) {
  GError* error = nullptr;
  GRef<GdkPixbuf> pixbuf(gdk_pixbuf_new_from_file(path.c_str(), &error));
  if (!pixbuf) return fail("cannot read the image " + path + ": " + error_text(error));
  return from_pixbuf(pixbuf.get());
}

}  // namespace lumoq::shell

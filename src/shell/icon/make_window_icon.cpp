// Draws the window icon at build time:
//   make_window_icon <output directory> <size>...
// writes window_icon.rgba (the 1024 x 1024 RGBA bytes the program embeds) and, for each size,
// window_icon-<size>.png for the desktop icon theme, shrunk from the same drawing.

#include <charconv>
#include <exception>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "downscale.hpp"
#include "lumoq/result.hpp"
#include "picture_files.hpp"
#include "window_icon.hpp"

namespace {

using lumoq::Result;
using lumoq::Status;
namespace icon = lumoq::icon;

// Accepts only a whole decimal text in 1 to kWindowIconSize. from_chars must consume every
// character, so "48px", " 48" or "+48" fail, as do out-of-range values.
Result<int> parse_size(std::string_view text) {
  int size = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), size);
  if (error != std::errc{} || end != text.data() + text.size() || size < 1 ||
      size > icon::kWindowIconSize) {
    return lumoq::fail("not a size between 1 and " + std::to_string(icon::kWindowIconSize) +
                       ": \"" + std::string(text) + "\"");
  }
  return size;
}

// Creates the directory, draws the full icon once and writes it raw. It then writes one shrunk PNG
// per size in argument order, stopping at the first failure. Files written before a failure stay
// in place.
Status write_all(const std::filesystem::path& directory, const std::vector<int>& sizes) {
  std::error_code error;
  std::filesystem::create_directories(directory, error);
  if (error) return lumoq::fail("cannot create " + directory.string() + ": " + error.message());
  const icon::Picture full = icon::draw_window_icon();
  if (auto written = icon::write_raw(full, directory / "window_icon.rgba"); !written) {
    return written;
  }
  for (const int size : sizes) {
    const auto name = "window_icon-" + std::to_string(size) + ".png";
    if (auto written = icon::write_png(icon::downscale(full, size), directory / name); !written) {
      return written;
    }
  }
  return lumoq::ok();
}

// argv[1] is the directory; with no sizes, only the raw file is written. Every size is parsed
// before anything touches the disk, so a bad size leaves no files behind.
Status run(int argc, char** argv) {
  if (argc < 2) return lumoq::fail("usage: make_window_icon <output directory> <size>...");
  std::vector<int> sizes;
  for (int i = 2; i < argc; ++i) {
    const Result<int> size = parse_size(argv[i]);
    if (!size) return size.failure();
    sizes.push_back(*size);
  }
  return write_all(argv[1], sizes);
}

}  // namespace

// Exits with 0 on success. Exits with 1 on a reported failure or an escaped standard exception,
// such as a filesystem or allocation error, with the message on standard error.
int main(int argc, char** argv) {
  try {
    const Status done = run(argc, argv);
    if (done) return 0;
    std::cerr << "make_window_icon: " << done.error() << "\n";
  } catch (const std::exception& e) {
    std::cerr << "make_window_icon: " << e.what() << "\n";
  }
  return 1;
}

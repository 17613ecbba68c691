// The generated window icon: the raw RGBA picture the program embeds and the theme's PNGs.

#include <gtest/gtest.h>
#include <png.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;

// Edge of the raw picture in pixels. 1024 × 1024 pixels at 4 bytes each gives the 4,194,304 bytes
// the tests expect.
constexpr int kSize = 1024;

// A colour without alpha. The defaulted == compares r, g and b.
struct Rgb {
  int r, g, b;
  bool operator==(const Rgb&) const = default;
};
constexpr Rgb kInk{8, 8, 10};
constexpr Rgb kRule{29, 29, 34};
constexpr Rgb kAcid{217, 255, 63};

// Reads a whole file as bytes. A file that cannot be opened gives an empty vector, which the size
// checks then catch.
std::vector<std::uint8_t> read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Read once, on first use, from the path the build defines, and then shared by every test.
const std::vector<std::uint8_t>& raw_icon() {
  static const std::vector<std::uint8_t> bytes = read_file(LUMOQ_WINDOW_ICON_RGBA);
  return bytes;
}

// Rows run top to bottom at 4 bytes per pixel, so (x, y) starts at byte (y·size + x)·4. For size
// 1024, (1, 2) starts at byte 8196. There is no bounds check, so callers keep x and y inside the
// picture.
Rgb pixel(const std::vector<std::uint8_t>& rgba, int size, int x, int y) {
  const auto at =
      (static_cast<std::size_t>(y) * static_cast<std::size_t>(size) + static_cast<std::size_t>(x)) *
      4;
  return {rgba[at], rgba[at + 1], rgba[at + 2]};
}

// Looks only at the alpha byte, the fourth of each pixel. An empty vector counts as opaque.
bool opaque(const std::vector<std::uint8_t>& rgba) {
  for (std::size_t at = 3; at < rgba.size(); at += 4) {
    if (rgba[at] != 255) return false;
  }
  return true;
}

// Counts only exact matches, so anti-aliased edge pixels count toward no colour. The share is
// taken over size² pixels.
double share_of(const std::vector<std::uint8_t>& rgba, int size, Rgb colour) {
  std::size_t count = 0;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) count += pixel(rgba, size, x, y) == colour ? 1 : 0;
  }
  return static_cast<double>(count) / (static_cast<double>(size) * size);
}

TEST(GeneratedWindowIcon, RawPictureIsTheFullSizeRgbaBytes) {
  EXPECT_EQ(raw_icon().size(), 4'194'304u);
  EXPECT_TRUE(opaque(raw_icon()));
}

TEST(GeneratedWindowIcon, DrawnInInkRuleAndAcid) {
  // Stops here when the file is short, before any pixel read past its end.
  ASSERT_EQ(raw_icon().size(), 4'194'304u);
  const double ink = share_of(raw_icon(), kSize, kInk);
  const double rule = share_of(raw_icon(), kSize, kRule);
  const double acid = share_of(raw_icon(), kSize, kAcid);
  EXPECT_GT(ink, 0.15);
  EXPECT_GT(rule, 0.15);
  EXPECT_GT(acid, 0.03);
  // Everything else is the anti-aliased edges between them.
  EXPECT_GT(ink + rule + acid, 0.97);
}

// Each corner pixel, and the point 24 pixels inward on both axes from it, must show the ink
// background. The rule-coloured tile is then checked 2 pixels inside the middle of each edge.
TEST(GeneratedWindowIcon, TheTileHasRoundedCorners) {
  ASSERT_EQ(raw_icon().size(), 4'194'304u);
  const auto at = [](int x, int y) { return pixel(raw_icon(), kSize, x, y); };
  constexpr int far = kSize - 1;
  for (const auto& [x, y] :
       std::array<std::array<int, 2>, 4>{{{0, 0}, {far, 0}, {0, far}, {far, far}}}) {
    const int inward_x = x == 0 ? 24 : far - 24;
    const int inward_y = y == 0 ? 24 : far - 24;
    EXPECT_EQ(at(x, y), kInk) << x << "," << y;
    EXPECT_EQ(at(inward_x, inward_y), kInk) << "outside the rounding near " << x << "," << y;
  }
  // The tile itself reaches the middle of every edge.
  for (const auto& [x, y] :
       std::array<std::array<int, 2>, 4>{{{512, 2}, {512, far - 2}, {2, 512}, {far - 2, 512}}}) {
    EXPECT_EQ(at(x, y), kRule) << x << "," << y;
  }
}

struct Png {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
  std::string error;
};

// Uses libpng's simplified API in order. Begin reads the header, setting the format to RGBA asks
// for conversion to RGBA, PNG_IMAGE_SIZE sizes the buffer for that format, and a row stride of 0
// means tightly packed rows. A failure leaves libpng's message in error, which callers check for
// emptiness.
Png read_png(const fs::path& path) {
  png_image image;
  // libpng requires the struct to be zeroed and given its version before the read begins.
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  Png png;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
    png.error = image.message;
    return png;
  }
  image.format = PNG_FORMAT_RGBA;
  png.width = static_cast<int>(image.width);
  png.height = static_cast<int>(image.height);
  png.rgba.resize(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, png.rgba.data(), 0, nullptr) == 0) {
    png.error = image.message;
  }
  png_image_free(&image);
  return png;
}

// Averages R, G and B over all pixels and skips alpha.
std::array<double, 3> mean_colour(const std::vector<std::uint8_t>& rgba) {
  std::array<double, 3> sum{};
  for (std::size_t at = 0; at < rgba.size(); at += 4) {
    for (std::size_t c = 0; c < 3; ++c) sum[c] += rgba[at + c];
  }
  for (double& s : sum) s /= static_cast<double>(rgba.size() / 4);
  return sum;
}

// Parameterized by the PNG's edge length in pixels.
class WindowIconPng : public testing::TestWithParam<int> {};

TEST_P(WindowIconPng, IsTheSameDrawingAtItsSize) {
  const int size = GetParam();
  const Png png = read_png(fs::path(LUMOQ_WINDOW_ICON_PNG_DIR) /
                           ("window_icon-" + std::to_string(size) + ".png"));
  ASSERT_EQ(png.error, "");
  EXPECT_EQ(png.width, size);
  EXPECT_EQ(png.height, size);
  EXPECT_TRUE(opaque(png.rgba));
  EXPECT_EQ(pixel(png.rgba, size, 0, 0), kInk);
  EXPECT_EQ(pixel(png.rgba, size, size / 2, 0), kRule);
  // For size 48 the centre is pixel (24, 24).
  const Rgb middle = pixel(png.rgba, size, size / 2, size / 2);  // the acid dot at the centre
  EXPECT_GT(middle.g, 200);
  EXPECT_GT(middle.r, 150);
  // Shrinking mixes in linear light, which lifts the mean a little above the bytes' mean; the
  // picture stays the same picture.
  const auto small = mean_colour(png.rgba);
  const auto full = mean_colour(raw_icon());
  for (std::size_t c = 0; c < 3; ++c) EXPECT_NEAR(small[c], full[c], 8.0) << "channel " << c;
}

// Each size reads window_icon-<size>.png from the built PNG folder.
INSTANTIATE_TEST_SUITE_P(HicolorSizes, WindowIconPng, testing::Values(512, 256, 128, 64, 48, 32));

// Runs the command through the shell with stderr discarded. It returns std::system's raw status,
// which the tests compare only with 0.
int run(const std::string& command) { return std::system((command + " 2>/dev/null").c_str()); }

// The generator writes the raw picture and the 48-pixel PNG into a new folder. Both must equal,
// byte for byte, the files from the build.
TEST(WindowIconGenerator, GivesTheSameBytesOnEveryRun) {
  // A folder of this run's own: suites of other build trees may run this test at the same time.
  const lumoq::testing::TempDir temp;
  const fs::path dir = temp.root() / "again";
  ASSERT_EQ(run(std::string(LUMOQ_MAKE_WINDOW_ICON) + " '" + dir.string() + "' 48"), 0);
  EXPECT_EQ(read_file(dir / "window_icon.rgba"), raw_icon());
  EXPECT_EQ(read_file(dir / "window_icon-48.png"),
            read_file(fs::path(LUMOQ_WINDOW_ICON_PNG_DIR) / "window_icon-48.png"));
}

TEST(WindowIconGenerator, RefusesBadArgumentsAndWritesNothing) {
  const lumoq::testing::TempDir temp;
  const fs::path dir = temp.root() / "refused";
  // The bad arguments are: no arguments at all, size 0, 1025 (one above kSize), a size with
  // trailing letters, a negative size and an empty quoted size. remove_all before each try makes
  // the existence check see only what that run wrote.
  for (const std::string args : {"", " 0", " 1025", " 12x", " -3", " ''"}) {
    fs::remove_all(dir);
    const std::string target = args.empty() ? "" : " '" + dir.string() + "'";
    EXPECT_NE(run(std::string(LUMOQ_MAKE_WINDOW_ICON) + target + args), 0) << "[" << args << "]";
    EXPECT_FALSE(fs::exists(dir)) << "[" << args << "]";
  }
}

}  // namespace

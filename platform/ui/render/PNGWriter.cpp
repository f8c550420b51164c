// writePNG: libpng itself, with settings chosen for drawn pictures (large flat areas, a few
// anti-aliased edges) rather than the library defaults the drawing library's writer uses.

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/ui/render/Renderer.h"

namespace platform::ui {
namespace {

// Measured on drawn widgets at scale 3 against the library defaults (adaptive filtering, level
// 6): no row filter at level 4 makes files within a few per cent of the same size (flat areas
// compress as well unfiltered, and text and gradients lose little) for a third of the work.
// Lower levels grow the files by more than a tenth with any fixed filter.
constexpr int kFilter = PNG_FILTER_NONE;
constexpr int kLevel = 4;

struct Failure {
  std::jmp_buf jump;
  char message[200] = "";
};

void fail(png_structp png, png_const_charp message) {
  auto* failure = static_cast<Failure*>(png_get_error_ptr(png));
  std::snprintf(failure->message, sizeof failure->message, "%s", message ? message : "");
  std::longjmp(failure->jump, 1);
}

void ignoreWarning(png_structp, png_const_charp) {}

// One row as RGBA (or RGB when `opaque`) bytes, not premultiplied. The rounding is the drawing
// library's own PNG writer's, so both files read back to the same pixels; a colour component
// above its alpha (not valid premultiplied data) wraps as it does there.
void straighten(const std::uint32_t* in, int width, bool opaque, png_byte* out) {
  for (int x = 0; x < width; ++x) {
    const std::uint32_t p = in[x];
    const unsigned a = p >> 24, r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    if (opaque || a == 255) {
      *out++ = static_cast<png_byte>(r);
      *out++ = static_cast<png_byte>(g);
      *out++ = static_cast<png_byte>(b);
    } else if (a == 0) {
      *out++ = 0;
      *out++ = 0;
      *out++ = 0;
    } else {
      *out++ = static_cast<png_byte>((r * 255 + a / 2) / a);
      *out++ = static_cast<png_byte>((g * 255 + a / 2) / a);
      *out++ = static_cast<png_byte>((b * 255 + a / 2) / a);
    }
    if (!opaque) *out++ = static_cast<png_byte>(a);
  }
}

}  // namespace

Status writePNG(const RenderedImage& image, const std::filesystem::path& out) {
  const Bitmap& b = image.bitmap;
  const std::string failed = "cannot write " + out.string() + ": ";
  if (b.width <= 0 || b.height <= 0 || b.width > PNG_USER_WIDTH_MAX ||
      b.height > PNG_USER_HEIGHT_MAX ||
      b.pixels.size() != static_cast<size_t>(b.width) * static_cast<size_t>(b.height)) {
    return Error{failed + "the picture has no pixels or a wrong pixel count"};
  }
  // An opaque picture is written without alpha, a quarter fewer bytes to compress.
  const bool opaque = std::all_of(b.pixels.begin(), b.pixels.end(),
                                  [](std::uint32_t p) { return (p >> 24) == 255; });

  std::FILE* file = std::fopen(out.c_str(), "wb");
  if (!file) return Error{failed + std::strerror(errno)};
  // Everything with a destructor lives before setjmp: a libpng failure jumps back here.
  std::vector<png_byte> row(static_cast<size_t>(b.width) * (opaque ? 3 : 4));
  std::error_code ignored;
  Failure failure;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure, fail, ignoreWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info || setjmp(failure.jump)) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    std::filesystem::remove(out, ignored);
    return Error{failed + (failure.message[0] ? failure.message : "out of memory")};
  }
  png_init_io(png, file);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, kFilter);
  png_set_compression_level(png, kLevel);
  png_set_compression_strategy(png, Z_DEFAULT_STRATEGY);
  png_set_IHDR(png, info, b.width, b.height, 8, opaque ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGBA,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color_16 white{0, 255, 255, 255, 255};  // the background viewers show under transparency
  png_set_bKGD(png, info, &white);
  png_write_info(png, info);
  for (int y = 0; y < b.height; ++y) {
    straighten(b.pixels.data() + static_cast<size_t>(y) * b.width, b.width, opaque, row.data());
    png_write_row(png, row.data());
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  if (std::fclose(file) != 0) {
    std::filesystem::remove(out, ignored);
    return Error{failed + std::strerror(errno)};
  }
  return {};
}

}  // namespace platform::ui

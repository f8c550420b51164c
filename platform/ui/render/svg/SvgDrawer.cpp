/*
 * Measures and draws SVG pictures through librsvg and cairo. Both entry points parse the bytes
 * afresh with load() and release the handle before they return, so no document is kept between
 * calls. Drawing divides by the intrinsic size it is given, so that size must be positive on both
 * axes, as the sizes returned here are.
 */
#include "platform/ui/render/svg/SvgDrawer.h"

#include <gio/gio.h>
#include <librsvg/rsvg.h>

#include <cmath>

namespace platform::ui {
namespace {

// The bytes loaded as a document whose relative references resolve against `file`; null when
// librsvg cannot load them.
RsvgHandle* load(std::string_view bytes, const std::filesystem::path& file) {
  // The stream reads the caller's bytes in place, with no copy and no free function. Loading is
  // synchronous, so the bytes need to stay valid only for this call.
  GInputStream* stream = g_memory_input_stream_new_from_data(bytes.data(), bytes.size(), nullptr);
  GFile* base = g_file_new_for_path(file.c_str());
  RsvgHandle* svg =
      rsvg_handle_new_from_stream_sync(stream, base, RSVG_HANDLE_FLAGS_NONE, nullptr, nullptr);
  g_object_unref(base);
  g_object_unref(stream);
  return svg;
}

// Larger sizes are taken as damage rather than pictures.
constexpr double kMaxDimension = 1e6;

// Both sides must pass: NaN, infinity, zero and negative values each make the whole size unusable.
std::optional<Size> usable(double width, double height) {
  auto ok = [](double v) { return std::isfinite(v) && v > 0 && v <= kMaxDimension; };
  if (!ok(width) || !ok(height)) return std::nullopt;
  return Size{width, height};
}

// Units per inch, so 72 pt and 2.54 cm both give 96. The handle gets the same value, which keeps
// librsvg's own conversions in step with absolute().
constexpr double kDpi = 96;

// A length in user units (points) when it is absolute; none for a percentage or a font unit.
std::optional<double> absolute(const RsvgLength& length) {
  switch (length.unit) {
    case RSVG_UNIT_PX:
      return length.length;
    case RSVG_UNIT_IN:
      return length.length * kDpi;
    case RSVG_UNIT_CM:
      return length.length * kDpi / 2.54;
    case RSVG_UNIT_MM:
      return length.length * kDpi / 25.4;
    case RSVG_UNIT_PT:
      return length.length * kDpi / 72;
    case RSVG_UNIT_PC:
      return length.length * kDpi / 6;
    default:
      return std::nullopt;
  }
}

}  // namespace

std::optional<Size> svgPictureSize(std::string_view bytes, const std::filesystem::path& file) {
  RsvgHandle* svg = load(bytes, file);
  if (!svg) return std::nullopt;
  rsvg_handle_set_dpi(svg, kDpi);
  std::optional<Size> size;
  double width = 0, height = 0;
  gboolean hasWidth = FALSE, hasHeight = FALSE, hasBox = FALSE;
  RsvgLength widthLength{}, heightLength{};
  RsvgRectangle box{};
  rsvg_handle_get_intrinsic_dimensions(svg, &hasWidth, &widthLength, &hasHeight, &heightLength,
                                       &hasBox, &box);
  if (rsvg_handle_get_intrinsic_size_in_pixels(svg, &width, &height)) {
    size = usable(width, height);
  } else if (hasBox && box.width > 0 && box.height > 0) {
    const std::optional<double> w = hasWidth ? absolute(widthLength) : std::nullopt;
    const std::optional<double> h = hasHeight ? absolute(heightLength) : std::nullopt;
    // One absolute side fixes the other through the box's aspect ratio: width 200 with a 100 x 50
    // box gives 200 x 100. With neither side, the box's own size is used.
    size = w   ? usable(*w, *w * box.height / box.width)
           : h ? usable(*h * box.width / box.height, *h)
               : usable(box.width, box.height);
  }
  g_object_unref(svg);
  return size;
}

cairo_surface_t* drawSvgPicture(std::string_view bytes, const std::filesystem::path& file,
                                Size intrinsic, int width, int height) {
  RsvgHandle* svg = load(bytes, file);
  if (!svg) return nullptr;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_t* cr = cairo_create(surface);
  // Each axis scales on its own, so a 100 x 50 picture drawn at 200 x 200 is stretched by 2 and 4.
  // The viewport below therefore stays in intrinsic units.
  cairo_scale(cr, width / intrinsic.width, height / intrinsic.height);
  RsvgRectangle viewport{0, 0, intrinsic.width, intrinsic.height};
  const bool drawn = rsvg_handle_render_document(svg, cr, &viewport, nullptr);
  cairo_destroy(cr);
  g_object_unref(svg);
  if (!drawn) {
    cairo_surface_destroy(surface);
    return nullptr;
  }
  // Completes pending drawing so that the pixels can be read directly; the caller owns the
  // surface.
  cairo_surface_flush(surface);
  return surface;
}

const SvgFunctions& svgPictureFunctions() {
  static const SvgFunctions functions{.draw = &drawSvgPicture, .size = &svgPictureSize};
  return functions;
}

}  // namespace platform::ui

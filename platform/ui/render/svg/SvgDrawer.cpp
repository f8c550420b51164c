#include "platform/ui/render/svg/SvgDrawer.h"

#include <gio/gio.h>
#include <librsvg/rsvg.h>

namespace platform::ui {

cairo_surface_t* drawSvgPicture(std::string_view bytes, const std::filesystem::path& file,
                                Size intrinsic, int width, int height) {
  GInputStream* stream = g_memory_input_stream_new_from_data(bytes.data(), bytes.size(), nullptr);
  GFile* base = g_file_new_for_path(file.c_str());
  RsvgHandle* svg =
      rsvg_handle_new_from_stream_sync(stream, base, RSVG_HANDLE_FLAGS_NONE, nullptr, nullptr);
  g_object_unref(base);
  g_object_unref(stream);
  if (!svg) return nullptr;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_t* cr = cairo_create(surface);
  cairo_scale(cr, width / intrinsic.width, height / intrinsic.height);
  RsvgRectangle viewport{0, 0, intrinsic.width, intrinsic.height};
  const bool drawn = rsvg_handle_render_document(svg, cr, &viewport, nullptr);
  cairo_destroy(cr);
  g_object_unref(svg);
  if (!drawn) {
    cairo_surface_destroy(surface);
    return nullptr;
  }
  cairo_surface_flush(surface);
  return surface;
}

}  // namespace platform::ui

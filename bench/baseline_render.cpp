// What drawing one widget costs in its libraries alone: load one font file, draw one line of
// text on a 1014 x 474 canvas (a medium widget at scale 3) and write it with Cairo's PNG writer.
//
//   baseline_render FONT_FILE OUT.png
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: baseline_render FONT_FILE OUT.png\n");
    return 2;
  }
  // Only the given font, as an application font of a fresh configuration.
  FcConfig* config = FcConfigCreate();
  if (!FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(argv[1]))) {
    std::fprintf(stderr, "cannot load %s\n", argv[1]);
    return 1;
  }
  PangoFontMap* fonts = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
  pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(fonts), config);

  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1014, 474);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 0.1, 0.11, 0.15);
  cairo_paint(cr);

  PangoContext* context = pango_font_map_create_context(fonts);
  PangoLayout* layout = pango_layout_new(context);
  PangoFontDescription* font = pango_font_description_from_string("Inter 48");
  pango_layout_set_font_description(layout, font);
  pango_layout_set_text(layout, "Waxing Gibbous, Friday 10 May", -1);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_move_to(cr, 48, 200);
  pango_cairo_show_layout(cr, layout);

  const cairo_status_t written = cairo_surface_write_to_png(surface, argv[2]);
  pango_font_description_free(font);
  g_object_unref(layout);
  g_object_unref(context);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  g_object_unref(fonts);
  FcConfigDestroy(config);
  if (written != CAIRO_STATUS_SUCCESS) {
    std::fprintf(stderr, "cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}

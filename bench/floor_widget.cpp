// The physical floor of drawing one widget, in its libraries alone: what no way of drawing the same
// picture can skip. It composites the pictures the widget drew, as their cached rasters (the files
// the widget's own run left in a fresh raster cache), shapes and fills the widget's texts with the
// packaged faces (each text in the face and size the widget draws it in), fills the discs behind
// its badges, and deflates the canvas's pixels as the widget's PNG writer does (straight RGB rows,
// libdeflate at the same level) into a PNG. No layout, no display list, no checks.
//
//   floor_widget RASTER_DIR FONT_DIR FONT_CACHE_DIR WIDTH HEIGHT SCALE DISCS OUT.png
//                (FONT TEXT)...
//
// FONT is a font description of the text library ("Inter SemiBold 16px"); DISCS the number of
// badge discs (24 points across).
//
// FONT_CACHE_DIR is the font library's cache of FONT_DIR, as the widget's own font set keeps it.
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <libdeflate.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace {

// A raster cache file: a 24-byte header (magic, version, width, height, CRC, zero) then the
// premultiplied ARGB32 pixels.
struct Raster {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;
};

bool readRaster(const std::filesystem::path& file, Raster& raster) {
  std::ifstream in(file, std::ios::binary);
  std::array<std::uint32_t, 6> header{};
  if (!in.read(reinterpret_cast<char*>(header.data()), sizeof header)) return false;
  if (std::string(reinterpret_cast<const char*>(header.data()), 4) != "NVRS") return false;
  raster.width = static_cast<int>(header[2]);
  raster.height = static_cast<int>(header[3]);
  if (raster.width <= 0 || raster.height <= 0 || raster.width > 4096 || raster.height > 4096)
    return false;
  raster.pixels.resize(static_cast<size_t>(raster.width) * raster.height);
  return static_cast<bool>(
      in.read(reinterpret_cast<char*>(raster.pixels.data()),
              static_cast<std::streamsize>(raster.pixels.size() * sizeof(std::uint32_t))));
}

void put(std::FILE* out, const void* bytes, size_t size) { std::fwrite(bytes, 1, size, out); }

void putChunk(std::FILE* out, const char* type, const std::uint8_t* data, size_t size) {
  auto bigEndian = [](std::uint32_t v) {
    return std::array<std::uint8_t, 4>{
        static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16),
        static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
  };
  const auto length = bigEndian(static_cast<std::uint32_t>(size));
  std::uint32_t crc = libdeflate_crc32(0, type, 4);
  if (size > 0) crc = libdeflate_crc32(crc, data, size);
  const auto check = bigEndian(crc);
  put(out, length.data(), 4);
  put(out, type, 4);
  if (size > 0) put(out, data, size);
  put(out, check.data(), 4);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 9 || (argc - 9) % 2 != 0) {
    std::fprintf(stderr,
                 "usage: floor_widget RASTER_DIR FONT_DIR FONT_CACHE_DIR WIDTH HEIGHT SCALE DISCS "
                 "OUT.png (FONT TEXT)...\n");
    return 2;
  }
  const std::filesystem::path rasters = argv[1];
  const double scale = std::atof(argv[6]);
  const int width = static_cast<int>(std::atof(argv[4]) * scale);
  const int height = static_cast<int>(std::atof(argv[5]) * scale);
  const int discs = std::atoi(argv[7]);
  const char* outFile = argv[8];
  constexpr int kFirstText = 9;

  // The packaged faces alone, from their cache, as the widget's font set has them.
  FcConfig* config = FcConfigCreate();
  const std::string xml = std::string("<?xml version=\"1.0\"?><fontconfig><dir>") + argv[2] +
                          "</dir><cachedir>" + argv[3] + "</cachedir></fontconfig>";
  if (!FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(xml.c_str()),
                                      FcTrue) ||
      !FcConfigBuildFonts(config)) {
    std::fprintf(stderr, "cannot load the fonts of %s\n", argv[2]);
    return 1;
  }
  // The font library's default configuration is never read: the packaged one stands for it.
  FcConfigSetCurrent(config);
  PangoFontMap* fonts = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
  pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(fonts), config);

  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 0.09, 0.11, 0.15);
  cairo_paint(cr);

  // Every cached picture, once, side by side.
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(rasters))
    if (entry.is_regular_file()) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  double x = 0;
  for (const auto& file : files) {
    Raster raster;
    if (!readRaster(file, raster)) continue;
    cairo_surface_t* picture = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(raster.pixels.data()), CAIRO_FORMAT_ARGB32, raster.width,
        raster.height, raster.width * 4);
    cairo_set_source_surface(cr, picture, x, 0);
    cairo_paint(cr);
    cairo_surface_destroy(picture);
    x = std::fmod(x + raster.width, static_cast<double>(width));
  }

  // The badges' discs, then every text, shaped and filled in its face.
  cairo_scale(cr, scale, scale);
  cairo_set_source_rgb(cr, 1, 1, 1);
  for (int i = 0; i < discs; ++i) {
    cairo_arc(cr, 200 + 30 * i, 140, 12, 0, 2 * std::numbers::pi);
    cairo_fill(cr);
  }
  PangoContext* context = pango_font_map_create_context(fonts);
  PangoLayout* layout = pango_layout_new(context);
  for (int i = kFirstText; i + 1 < argc; i += 2) {
    PangoFontDescription* font = pango_font_description_from_string(argv[i]);
    pango_layout_set_font_description(layout, font);
    pango_font_description_free(font);
    pango_layout_set_text(layout, argv[i + 1], -1);
    cairo_move_to(cr, 16, 16 + 18 * (i - kFirstText) / 2);
    pango_cairo_show_layout(cr, layout);
  }
  cairo_surface_flush(surface);

  // The pixels as straight RGB rows behind their filter bytes, deflated in one stream.
  const auto* pixels =
      reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(surface));
  const int stride = cairo_image_surface_get_stride(surface) / 4;
  const size_t rowBytes = static_cast<size_t>(width) * 3 + 1;
  std::unique_ptr<std::uint8_t[]> rows(new std::uint8_t[rowBytes * height]);
  for (int y = 0; y < height; ++y) {
    std::uint8_t* row = rows.get() + rowBytes * y;
    row[0] = 0;
    for (int px = 0; px < width; ++px) {
      const std::uint32_t p = pixels[static_cast<size_t>(y) * stride + px];
      row[1 + px * 3] = static_cast<std::uint8_t>(p >> 16);
      row[2 + px * 3] = static_cast<std::uint8_t>(p >> 8);
      row[3 + px * 3] = static_cast<std::uint8_t>(p);
    }
  }
  libdeflate_compressor* compressor = libdeflate_alloc_compressor(4);
  const size_t bound = libdeflate_zlib_compress_bound(compressor, rowBytes * height);
  std::unique_ptr<std::uint8_t[]> stream(new std::uint8_t[bound]);
  const size_t streamBytes =
      libdeflate_zlib_compress(compressor, rows.get(), rowBytes * height, stream.get(), bound);
  libdeflate_free_compressor(compressor);

  std::FILE* out = std::fopen(outFile, "wb");
  if (!out || streamBytes == 0) {
    std::fprintf(stderr, "cannot write %s\n", outFile);
    return 1;
  }
  static constexpr std::uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  put(out, kSignature, sizeof kSignature);
  std::array<std::uint8_t, 13> header{};
  for (int i = 0; i < 4; ++i) {
    header[i] = static_cast<std::uint8_t>(width >> (24 - 8 * i));
    header[4 + i] = static_cast<std::uint8_t>(height >> (24 - 8 * i));
  }
  header[8] = 8;
  header[9] = 2;
  putChunk(out, "IHDR", header.data(), header.size());
  putChunk(out, "IDAT", stream.get(), streamBytes);
  putChunk(out, "IEND", nullptr, 0);
  std::fclose(out);

  g_object_unref(layout);
  g_object_unref(context);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  g_object_unref(fonts);
  return 0;
}

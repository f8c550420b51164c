#include "platform/ui/render/RasterFileCache.h"

#include <glib.h>
#include <libdeflate.h>
#include <librsvg/rsvg.h>  // the version it was built with, for the cache key
#include <pixman.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/foundation/AsideFile.h"
#include "platform/foundation/CacheDirectory.h"
#include "platform/ui/render/DrawingStack.h"

namespace platform::ui {
namespace {

constexpr char kMagic[4] = {'N', 'V', 'R', 'S'};
// Raised whenever the layout of the file or the way pictures are drawn into it changes.
constexpr std::uint32_t kFormatVersion = 2;
// Applies to storing and loading alike. The largest picture is 16384 * 16384 * 4 bytes, exactly 1
// GiB, so the byte counts fit easily in a 64-bit size.
constexpr int kMaxSide = 16384;

// Written as raw memory in the machine's own byte order, with the pixel rows straight after it.
struct Header {
  char magic[4];
  std::uint32_t version, width, height;
  std::uint32_t checksum;  // CRC-32 of the pixel bytes
  std::uint32_t reserved;  // zero
};
// Six fields of four bytes without padding; loadRaster adds this size to the pixel bytes to get
// the exact file length it accepts.
static_assert(sizeof(Header) == 24);

// Passing the previous result as `crc` continues the sum, so rows summed one by one give the same
// value as one pass over the whole block.
std::uint32_t crc32Of(const void* bytes, size_t size, std::uint32_t crc = 0) {
  return libdeflate_crc32(crc, bytes, size);
}

// Whether no pixel of the row has a colour component above its alpha, four pixels at a time.
bool premultiplied(const std::uint32_t* row, int width) {
  using Lanes = std::uint32_t __attribute__((vector_size(16)));
  Lanes above{};
  int x = 0;
  for (; x + 4 <= width; x += 4) {
    Lanes p;
    std::memcpy(&p, row + x, sizeof p);
    const Lanes a = p >> 24;
    above |= (((p >> 16) & 0xFF) > a) | (((p >> 8) & 0xFF) > a) | ((p & 0xFF) > a);
  }
  bool ok = (above[0] | above[1] | above[2] | above[3]) == 0;
  for (; ok && x < width; ++x) {
    const std::uint32_t p = row[x], a = p >> 24;
    ok = ((p >> 16) & 0xFF) <= a && ((p >> 8) & 0xFF) <= a && (p & 0xFF) <= a;
  }
  return ok;
}

// The files of the program that started the drawing stack.
FileSystem& files() { return drawingHost().fileSystem(); }

// Whether the reference starting at `at` (after "href=" or "url(", quotes and blanks skipped)
// stays inside the document.
bool staysInside(std::string_view svg, size_t at) {
  while (at < svg.size() && (svg[at] == ' ' || svg[at] == '\t' || svg[at] == '\n' ||
                             svg[at] == '\r' || svg[at] == '"' || svg[at] == '\'')) {
    ++at;
  }
  // At the end of the text `rest` is empty and counts as leaving the document.
  const std::string_view rest = svg.substr(std::min(at, svg.size()));
  return rest.starts_with("#") || rest.starts_with("data:");
}

}  // namespace

// A plain text search, not a parse: even the word "include" in a label gives false. References
// pass only when they start with "#" or "data:".
bool isSelfContainedSVG(std::string_view svg) {
  if (svg.find("@import") != std::string_view::npos ||
      svg.find("include") != std::string_view::npos) {
    return false;
  }
  // Also finds the end of "xlink:href". An "href" with no "=" after it, blanks aside, is not an
  // attribute and is passed over.
  for (size_t at = svg.find("href"); at != std::string_view::npos; at = svg.find("href", at + 1)) {
    size_t i = at + 4;
    while (i < svg.size() && (svg[i] == ' ' || svg[i] == '\t' || svg[i] == '\n' || svg[i] == '\r'))
      ++i;
    if (i < svg.size() && svg[i] == '=' && !staysInside(svg, i + 1)) return false;
  }
  for (size_t at = svg.find("url("); at != std::string_view::npos; at = svg.find("url(", at + 1)) {
    if (!staysInside(svg, at + 4)) return false;
  }
  return true;
}

namespace {

// The SHA-256 in hexadecimal of the context with its terminating zero (which no version string
// holds, so no context is the prefix of another), then the SVG text.
std::string contextDigest(const char* context, std::string_view svg) {
  GChecksum* checksum = g_checksum_new(G_CHECKSUM_SHA256);
  g_checksum_update(checksum, reinterpret_cast<const guchar*>(context), std::strlen(context) + 1);
  g_checksum_update(checksum, reinterpret_cast<const guchar*>(svg.data()),
                    static_cast<gssize>(svg.size()));
  // The returned text belongs to the checksum, so it is copied before the checksum is freed.
  std::string digest = g_checksum_get_string(checksum);
  g_checksum_free(checksum);
  return digest;
}

}  // namespace

// The intrinsic size goes into the digest with 17 significant digits, enough to tell any two
// different doubles apart. The pixel size stays readable in the name, which for 40 by 20 ends in
// "-40x20.v2".
std::string rasterCacheName(std::string_view svg, Size intrinsic, int width, int height) {
  char context[256];
  std::snprintf(context, sizeof context, "v%u rsvg %u.%u.%u cairo %s pixman %s size %.17g %.17g",
                kFormatVersion, LIBRSVG_MAJOR_VERSION, LIBRSVG_MINOR_VERSION, LIBRSVG_MICRO_VERSION,
                cairo_version_string(), pixman_version_string(), intrinsic.width, intrinsic.height);
  return contextDigest(context, svg) + "-" + std::to_string(width) + "x" + std::to_string(height) +
         ".v" + std::to_string(kFormatVersion);
}

namespace {

// Differs from the raster mark, so neither kind of file can be taken for the other.
constexpr char kSizeMagic[4] = {'N', 'V', 'S', 'Z'};

struct SizeRecord {
  char magic[4];
  std::uint32_t version;
  std::uint32_t checksum;  // CRC-32 of the two doubles
  std::uint32_t reserved;  // zero
  double width, height;
};
// Without padding the two doubles lie side by side, which lets the checksum cover them as one run
// of 16 bytes.
static_assert(sizeof(SizeRecord) == 32);

// The bytes of `file`; none when it is absent, not a regular file or not exactly `size` bytes.
std::optional<std::string> readCacheFile(const std::filesystem::path& file, size_t size) {
  Expected<std::string> bytes = files().readFile(file, size);
  if (!bytes || bytes->size() != size) return std::nullopt;
  return std::move(*bytes);
}

// Makes the folder of `file` and writes it aside: none when either fails.
std::optional<AsideFile> asideFileFor(const std::filesystem::path& file) {
  if (!files().createDirectories(file.parent_path())) return std::nullopt;
  AsideFile aside(file, files());
  if (!aside.creation()) return std::nullopt;
  return aside;
}

}  // namespace

// The context starts with "size" and holds no dimensions, since they are what the file is to
// answer. Cairo and pixman are left out because only librsvg's version is taken to matter for a
// size.
std::string svgSizeCacheName(std::string_view svg) {
  char context[64];
  std::snprintf(context, sizeof context, "size v%u rsvg %u.%u.%u", kFormatVersion,
                LIBRSVG_MAJOR_VERSION, LIBRSVG_MINOR_VERSION, LIBRSVG_MICRO_VERSION);
  return contextDigest(context, svg) + ".size";
}

std::optional<Size> loadSvgSize(const std::filesystem::path& file) {
  const std::optional<std::string> bytes = readCacheFile(file, sizeof(SizeRecord));
  if (!bytes) return std::nullopt;
  SizeRecord record{};
  std::memcpy(&record, bytes->data(), sizeof record);
  auto usable = [](double v) { return std::isfinite(v) && v > 0; };
  if (std::memcmp(record.magic, kSizeMagic, sizeof kSizeMagic) != 0 ||
      record.version != kFormatVersion || record.reserved != 0 ||
      record.checksum != crc32Of(&record.width, 2 * sizeof(double)) || !usable(record.width) ||
      !usable(record.height))
    return std::nullopt;
  return Size{record.width, record.height};
}

void storeSvgSize(const std::filesystem::path& file, Size size) {
  std::optional<AsideFile> aside = asideFileFor(file);
  if (!aside) return;
  SizeRecord record{{kSizeMagic[0], kSizeMagic[1], kSizeMagic[2], kSizeMagic[3]},
                    kFormatVersion,
                    0,
                    0,
                    size.width,
                    size.height};
  record.checksum = crc32Of(&record.width, 2 * sizeof(double));
  if (aside->write({reinterpret_cast<const std::uint8_t*>(&record), sizeof record}))
    (void)aside->commit();
}

cairo_surface_t* loadRaster(const std::filesystem::path& file, int width, int height) {
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return nullptr;
  const size_t rowBytes = static_cast<size_t>(width) * 4;
  const std::optional<std::string> bytes = readCacheFile(file, sizeof(Header) + rowBytes * height);
  if (!bytes) return nullptr;
  Header header{};
  std::memcpy(&header, bytes->data(), sizeof header);
  const auto* pixels = reinterpret_cast<const unsigned char*>(bytes->data()) + sizeof header;
  if (std::memcmp(header.magic, kMagic, sizeof kMagic) != 0 || header.version != kFormatVersion ||
      header.width != static_cast<std::uint32_t>(width) ||
      header.height != static_cast<std::uint32_t>(height) || header.reserved != 0) {
    return nullptr;
  }
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return nullptr;
  }
  cairo_surface_flush(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  const size_t stride = static_cast<size_t>(cairo_image_surface_get_stride(surface));
  std::uint32_t crc = 0;
  if (stride == rowBytes) {
    std::memcpy(data, pixels, rowBytes * height);
    crc = crc32Of(data, rowBytes * height);
  } else {
    for (int y = 0; y < height; ++y) {
      std::memcpy(data + y * stride, pixels + y * rowBytes, rowBytes);
      crc = crc32Of(data + y * stride, rowBytes, crc);
    }
  }
  // A file damaged after its header was written reads as absent.
  bool ok = crc == header.checksum;
  // Premultiplied pixels never have a component above their alpha; the player and the picture
  // readers rely on it, so a file that breaks it is not used.
  for (int y = 0; ok && y < height; ++y) {
    ok = premultiplied(reinterpret_cast<const std::uint32_t*>(data + y * stride), width);
  }
  if (!ok) {
    cairo_surface_destroy(surface);
    return nullptr;
  }
  cairo_surface_mark_dirty(surface);
  return surface;
}

void storeRaster(const std::filesystem::path& file, cairo_surface_t* surface) {
  if (!surface || cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE ||
      cairo_image_surface_get_format(surface) != CAIRO_FORMAT_ARGB32) {
    return;
  }
  const int width = cairo_image_surface_get_width(surface);
  const int height = cairo_image_surface_get_height(surface);
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return;
  // Written aside and renamed into place; the aside name starts with a dot, which keeps
  // half-written files apart from finished ones.
  std::optional<AsideFile> aside = asideFileFor(file);
  if (!aside) return;
  cairo_surface_flush(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const size_t stride = static_cast<size_t>(cairo_image_surface_get_stride(surface));
  const size_t rowBytes = static_cast<size_t>(width) * 4;
  std::uint32_t crc = 0;
  for (int y = 0; y < height; ++y) crc = crc32Of(data + y * stride, rowBytes, crc);
  const Header header{{kMagic[0], kMagic[1], kMagic[2], kMagic[3]},
                      kFormatVersion,
                      static_cast<std::uint32_t>(width),
                      static_cast<std::uint32_t>(height),
                      crc,
                      0};
  Status written = aside->write({reinterpret_cast<const std::uint8_t*>(&header), sizeof header});
  if (stride == rowBytes) {
    if (written) written = aside->write({data, rowBytes * height});
  } else {
    for (int y = 0; written && y < height; ++y)
      written = aside->write({data + y * stride, rowBytes});
  }
  if (written) (void)aside->commit();
}

void pruneRasters(const std::filesystem::path& folder, std::uintmax_t budget) {
  namespace fs = std::filesystem;
  struct Picture {
    fs::file_time_type written;
    std::uintmax_t bytes;
    fs::path path;
  };
  std::vector<Picture> pictures;
  std::uintmax_t total = 0;
  const auto now = fs::file_time_type::clock::now();
  const Expected<std::vector<fs::path>> paths = files().list(folder);
  if (!paths) return;
  for (const fs::path& path : *paths) {
    const std::optional<FileStatus> status = files().status(path, FollowLinks::yes);
    if (!status || status->type != FileType::regular) continue;
    if (path.filename().string().starts_with(".")) {
      if (now - status->modified > std::chrono::hours(1)) (void)files().remove(path);
      continue;
    }
    pictures.push_back({status->modified, status->size, path});
    total += status->size;
  }
  if (total <= budget) return;
  std::sort(pictures.begin(), pictures.end(),
            [](const Picture& a, const Picture& b) { return a.written < b.written; });
  for (const auto& picture : pictures) {
    if (total <= budget / 4 * 3) break;
    if (files().remove(picture.path)) total -= picture.bytes;
  }
}

}  // namespace platform::ui

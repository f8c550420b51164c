/*
 * Finds a picture's size through two layers of memory: a process-wide map keyed by path, format,
 * byte size and modification time, then, for SVG, a disk entry named from the file's bytes. A
 * lookup takes the file's status first, since the key needs it, and reads the file only when the
 * map has no answer. Both catalogue functions hand over the same sizing function, so they share
 * that map.
 */
#include "platform/ui/render/PictureSize.h"

#include <map>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

#include "platform/foundation/CacheDirectory.h"
#include "platform/ui/render/DrawingStack.h"
#include "platform/ui/render/ImageDecoder.h"
#include "platform/ui/render/RasterFileCache.h"
#include "platform/ui/render/SvgDrawer.h"

namespace platform::ui {
namespace {

namespace fs = std::filesystem;
using Format = AssetCatalog::Asset::Format;

std::optional<AssetCatalog::Size> readSize(const fs::path& file, Format format) {
  const Expected<std::string> read =
      drawingHost().fileSystem().readFile(file, kMaxPictureFileBytes);
  if (!read) return std::nullopt;
  const std::string& bytes = *read;
  if (format == Format::svg) {
    // Kept on disk between processes, so a picture already drawn needs no librsvg at all.
    fs::path cached;
    // With no cache folder, `cached` stays empty, which also skips the store below.
    if (const fs::path folder = platform::cacheDirectory("svg-sizes"); !folder.empty()) {
      cached = folder / svgSizeCacheName(bytes);
      if (const std::optional<Size> size = loadSvgSize(cached))
        return AssetCatalog::Size{size->width, size->height};
    }
    const SvgFunctions* svg = svgFunctions("read");
    const std::optional<Size> size = svg ? svg->size(bytes, file) : std::nullopt;
    if (!size) return std::nullopt;
    if (!cached.empty()) storeSvgSize(cached, *size);
    return AssetCatalog::Size{size->width, size->height};
  }
  const Expected<PixelSize> pixels =
      readImageSize({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
  if (!pixels) return std::nullopt;
  // One pixel counts as one point: 300 x 200 pixels gives 300.0 x 200.0.
  return AssetCatalog::Size{double(pixels->width), double(pixels->height)};
}

}  // namespace

std::optional<AssetCatalog::Size> pictureFileSize(const fs::path& file, Format format) {
  const std::optional<FileStatus> status =
      drawingHost().fileSystem().status(file, FollowLinks::yes);
  if (!status || status->type != FileType::regular) return std::nullopt;
  using Key = std::tuple<std::string, Format, std::uintmax_t, fs::file_time_type>;
  static std::mutex mutex;
  static std::map<Key, std::optional<AssetCatalog::Size>> known;
  constexpr size_t kMaxKnown = 1024;  // past it the memory starts over
  Key key{file.string(), format, status->size, status->modified};
  {
    std::lock_guard lock(mutex);
    if (auto found = known.find(key); found != known.end()) return found->second;
  }
  // Read without the lock, so a slow decode does not hold up other lookups. Two threads may read
  // the same file; emplace then keeps the entry already there.
  const std::optional<AssetCatalog::Size> size = readSize(file, format);
  std::lock_guard lock(mutex);
  if (known.size() >= kMaxKnown) known.clear();
  // Failures are stored too, as nullopt, and not retried until the key changes or the map is
  // cleared.
  known.emplace(std::move(key), size);
  return size;
}

AssetCatalog assetCatalogIn(fs::path directory) {
  return AssetCatalog(std::move(directory), &pictureFileSize);
}

AssetCatalog packagedAssetCatalog() { return drawingHost().assetCatalog(&pictureFileSize); }

}  // namespace platform::ui

#pragma once
// The asset catalogue: the pictures packaged with the programs, found by name. Each asset is one
// file "<name>.<ext>" in the catalogue folder, the name being the file's stem (case-sensitive, as
// on the phone). Vector pictures (SVG) are preferred; PNG, JPEG and WebP files are accepted too.
//
// A file counts as an asset only when its intrinsic size can be read, by the picture's own
// decoder: the drawing layer, which holds the decoders, hands the catalogue its size reader. A
// file that is malformed, truncated or has no positive finite size is not an asset (lookups give
// none), never an error. The folder is listed once per process (packaged pictures do not come
// and go while a program runs); the reader is asked at every lookup. Safe from any thread.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/bundle/Bundle.h"

namespace platform {

class AssetCatalog {
 public:
  struct Asset {
    enum class Format { svg, png, jpeg, webp };

    std::string name;
    std::filesystem::path file;
    Format format = Format::svg;
    // Intrinsic size in points, as the reader gives it. The drawing layer's: SVG, the root
    // element's absolute width and height when both are given (one given: the other from the
    // viewBox's aspect), else the viewBox's size; raster files, their pixel size (one pixel a
    // point).
    double width = 0;
    double height = 0;
  };

  struct Size {
    double width = 0;
    double height = 0;
  };
  // The intrinsic size in points of a picture file of that format (see Asset); none when it
  // cannot be read. Must be safe from any thread.
  using SizeReader = std::optional<Size> (*)(const std::filesystem::path& file,
                                             Asset::Format format);

  AssetCatalog(std::filesystem::path directory, SizeReader readSize)
      : directory_(std::move(directory)), readSize_(readSize) {}

  // The packaged catalogue: Bundle::resourcesDirectory() / "Assets". (Kept here, so that the
  // catalogue's own code needs nothing of the bundle: the drawing module carries that code.)
  static AssetCatalog main(SizeReader readSize) {
    return AssetCatalog(Bundle::resourcesDirectory() / "Assets", readSize);
  }

  const std::filesystem::path& directory() const { return directory_; }

  // The asset of that name; none when the name is not a plain file stem (empty, ".", "..",
  // separators or control characters), no file of that stem has a known extension, or none of
  // them has a readable size. With several files of one stem the first usable one of .svg, .png,
  // .jpg, .jpeg, .webp wins.
  std::optional<Asset> asset(std::string_view name) const;

  // Every name for which asset() gives a value, sorted, each once.
  std::vector<std::string> names() const;

 private:
  std::filesystem::path directory_;
  SizeReader readSize_;
};

}  // namespace platform

#pragma once
// Picture sizes as the pictures' own decoders read them, and the asset catalogues that use them.
// Safe from any thread.

#include <filesystem>
#include <optional>

#include "platform/bundle/AssetCatalog.h"

namespace platform::ui {

// The intrinsic size in points of a picture file: SVG as librsvg reads it (see SvgSizeFunction),
// raster files their pixel size from their decoder's header read (see readImageSize). None when
// the file cannot be read or its decoder refuses it. Answers are kept per file, its size and its
// modification time, for the life of the process (layout asks for the same pictures again and
// again), and SVG sizes also on disk by content (see svgSizeCacheName): reading one parses the
// whole document.
std::optional<AssetCatalog::Size> pictureFileSize(const std::filesystem::path& file,
                                                  AssetCatalog::Asset::Format format);

// The catalogue of `directory`, sized by pictureFileSize.
AssetCatalog assetCatalogIn(std::filesystem::path directory);

// The packaged catalogue (AssetCatalog::main), sized by pictureFileSize.
AssetCatalog packagedAssetCatalog();

}  // namespace platform::ui

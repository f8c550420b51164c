#pragma once
// Drawing: the one player of display lists (Cairo for shapes and pictures, Pango with the
// application font set for text, librsvg for vector pictures) and the one-call path from a view
// to a PNG file. Pictures by name come from the asset catalogue. Safe from any thread; text
// layout is serialised inside.
//
//   Environment env;  env.widgetFamily = WidgetFamily::systemSmall;
//   auto drawn = renderPNG(view, {158, 158}, 3, env, now, "out/calendar.png");
//   if (!drawn) ...drawn.error()...; else drawn->tapTargets ...

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>

#include "platform/bundle/AssetCatalog.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/Expected.h"
#include "platform/ui/DisplayList.h"
#include "platform/ui/Layout.h"
#include "platform/ui/RenderedImage.h"
#include "platform/ui/View.h"
#include "platform/ui/render/FontSet.h"
#include "platform/ui/render/PictureSize.h"

namespace platform::ui {

// Picture sizes from an asset catalogue (by default the packaged one).
class CatalogAssetSizes : public AssetSizes {
 public:
  explicit CatalogAssetSizes(AssetCatalog catalog = packagedAssetCatalog())
      : catalog_(std::move(catalog)) {}
  std::optional<Size> sizeOfAsset(std::string_view name) const override;

 private:
  AssetCatalog catalog_;
};

// Plays the list on a transparent canvas of list.size x scale pixels (scale 1...4), pictures
// by name coming from `catalog`.
Expected<RenderedImage> play(const DisplayList& list, double scale,
                             std::shared_ptr<const FontSet> fonts = FontSet::shared(),
                             const AssetCatalog& catalog = packagedAssetCatalog());

// Writes the picture as an 8-bit RGBA PNG (RGB when every pixel is opaque) with straight colour,
// rounded as the drawing library's own writer does. The file is written aside and renamed into
// place: readers never see part of it, and a link at `out` is replaced, never written through.
// An error naming the file when it cannot be written (nothing is left behind then) or the bitmap
// has no pixels or a wrong pixel count.
Status writePNG(const RenderedImage& image, const std::filesystem::path& out);
// The same for a canvas of size.width x size.height premultiplied ARGB pixels, rows without
// padding, taken by the writer: an opaque canvas's rows are made in its own memory, so the
// picture is not held twice while it is compressed. The pixels are spent either way.
Status writePNG(std::uint32_t* pixels, PixelSize size, const std::filesystem::path& out);

// Lays `view` out at `size` with the real fonts and the catalogue's pictures, timer texts and
// progress elements showing `renderInstant`, draws it at `scale` (1...4) and writes the PNG.
// The layout (tap targets included) on success; the reason when the scale or size is out of
// range or the file cannot be written.
Expected<LayoutResult> renderPNG(const View& view, Size size, double scale,
                                 const Environment& environment, Date renderInstant,
                                 const std::filesystem::path& out);

}  // namespace platform::ui

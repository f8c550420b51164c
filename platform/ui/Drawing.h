#pragma once
// What a program needs from the drawing stack (fonts, text shaping, the vector and raster picture
// libraries), as one table of functions, and what the stack takes from the program in turn.
// Programs that draw for every request link the stack in (the build target
// platform_drawing_linked); the extensions, which draw only for some requests, and the toolkit
// tools load it as the module nivora_drawing on first use (nivora_loads_modules), so that what
// they load at start stays small. Either way callers reach it
// through drawing() (see Service.h for how the program's choice is made).
//
//   auto functions = drawing();
//   if (!functions) ...functions.error()...
//   auto drawn = (*functions)->renderPNG(view, size, 3, environment, now, "out.png");

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "platform/bundle/AssetCatalog.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/Expected.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/Service.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/DisplayList.h"
#include "platform/ui/Layout.h"
#include "platform/ui/RenderedImage.h"
#include "platform/ui/TextMeasurer.h"
#include "platform/ui/View.h"

namespace platform::ui {

struct DrawingFunctions {
  // Lays the view out with the real fonts, draws it and writes a PNG (see renderPNG).
  Expected<LayoutResult> (*renderPNG)(const View& view, Size size, double scale,
                                      const Environment& environment, Date renderInstant,
                                      const std::filesystem::path& out);
  // The measurer of the packaged faces, exactly as drawing lays text out.
  std::shared_ptr<const TextMeasurer> (*textMeasurer)();
  // Picture sizes from the packaged asset catalogue.
  std::shared_ptr<const AssetSizes> (*assetSizes)();
  // Whether the packaged font set has the face of this name; none when the set cannot be loaded
  // (no packaged resources).
  std::optional<bool> (*hasFontFace)(std::string_view faceName);
  // PNG, JPEG or WebP bytes decoded at `scale` pixels a point, reduced to the drawn pixel size
  // when one is given and always to the limits of Bitmap.h (see decodeImage).
  Expected<std::shared_ptr<const Bitmap>> (*decodeImage)(std::span<const std::uint8_t> bytes,
                                                         double scale, PixelSize drawn);
  // The same for the bytes of a file; an error naming the file when it cannot be read.
  Expected<std::shared_ptr<const Bitmap>> (*decodeImageFile)(const std::filesystem::path& file,
                                                             double scale, PixelSize drawn);
  // Plays a display list on a transparent canvas of list.size x scale pixels (scale 1...4), with
  // the packaged fonts and pictures, into memory.
  Expected<RenderedImage> (*play)(const DisplayList& list, double scale);
  // Writes a drawn picture as a PNG, atomically (see renderPNG for the failures).
  Status (*writePNG)(const RenderedImage& image, const std::filesystem::path& out);
};

// The program's state the drawing stack uses, handed to it when it starts, so that a module
// carries no copy of it. (The pure code it uses, the view layer's layout and the JSON and file
// readers, is linked into the module from the same libraries.)
struct DrawingHost {
  // The packaged resources (Bundle::resourcesDirectory()): where the fonts are.
  std::filesystem::path (*resourcesDirectory)();
  // The packaged asset catalogue, its pictures sized by `readSize` (AssetCatalog::main()).
  AssetCatalog (*assetCatalog)(AssetCatalog::SizeReader readSize);
  // The program's module loader (startModule()), for the modules of the stack's own.
  Expected<const void*> (*startModule)(std::string_view name, const void* host);
  // The program's current file system (currentFileSystem()), which the stack's picture caches
  // and PNG files go through: a module's own copy would not see a ScopedFileSystem.
  FileSystem& (*fileSystem)();
};

// This program's services for the drawing stack.
const DrawingHost& programDrawingHost();

// The drawing functions as the program provides them; the reason when they cannot be had (the
// drawing module cannot be loaded). Safe from any thread.
Expected<const DrawingFunctions*> drawing();
Service<DrawingFunctions>& drawingService();

// For code that lays views out and draws them by itself (tools, tests), the drawing functions as
// values. Without the drawing stack texts measure 0 x 0, no picture has a size and drawing gives
// the reason it cannot be loaded.
class DrawingTextMeasurer final : public TextMeasurer {
 public:
  DrawingTextMeasurer() {
    if (auto functions = drawing()) inner_ = (*functions)->textMeasurer();
  }
  TextMetrics measure(std::string_view text, const TextStyle& style, std::optional<double> width,
                      std::optional<int> maxLines) const override {
    return inner_ ? inner_->measure(text, style, width, maxLines) : TextMetrics{};
  }
  double lineHeight(const TextStyle& style) const override {
    return inner_ ? inner_->lineHeight(style) : 0;
  }

 private:
  std::shared_ptr<const TextMeasurer> inner_;
};

class DrawingAssetSizes final : public AssetSizes {
 public:
  DrawingAssetSizes() {
    if (auto functions = drawing()) inner_ = (*functions)->assetSizes();
  }
  std::optional<Size> sizeOfAsset(std::string_view name) const override {
    return inner_ ? inner_->sizeOfAsset(name) : std::nullopt;
  }

 private:
  std::shared_ptr<const AssetSizes> inner_;
};

inline Expected<RenderedImage> drawDisplayList(const DisplayList& list, double scale) {
  const auto functions = drawing();
  if (!functions) return Error{functions.error()};
  return (*functions)->play(list, scale);
}

}  // namespace platform::ui

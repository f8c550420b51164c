/*
 * Builds one table of drawing entry points, each a linked function or a small lambda that adapts
 * one. The table is created on the first call, which C++ makes safe between threads, and callers
 * share it by reference.
 */
#include "platform/ui/render/LinkedDrawing.h"

#include "platform/ui/render/FontTextMeasurer.h"
#include "platform/ui/render/ImageDecoder.h"
#include "platform/ui/render/Renderer.h"

namespace platform::ui {

const DrawingFunctions& linkedDrawingFunctions() {
  static const DrawingFunctions functions{
      .renderPNG = &renderPNG,
      .textMeasurer = []() -> std::shared_ptr<const TextMeasurer> {
        return std::make_shared<const FontTextMeasurer>();
      },
      .assetSizes = []() -> std::shared_ptr<const AssetSizes> {
        return std::make_shared<const CatalogAssetSizes>();
      },
      .hasFontFace =
          [](std::string_view faceName) {
            // Holding the shared pointer keeps the set alive through the lookup; a null set
            // answers false for every name.
            const std::shared_ptr<const FontSet> fonts = FontSet::shared();
            return fonts != nullptr && fonts->hasFace(faceName);
          },
      .decodeImage = &decodeImage,
      .decodeImageFile = &decodeImageFile,
      .play = [](const DisplayList& list, double scale) { return play(list, scale); },
      .writePNG = &writePNG,
  };
  return functions;
}

}  // namespace platform::ui

#include "platform/ui/render/DrawingStack.h"

#include "platform/foundation/ModuleTable.h"
#include "platform/ui/render/FontTextMeasurer.h"
#include "platform/ui/render/ImageDecoder.h"
#include "platform/ui/render/Renderer.h"

namespace platform::ui {
namespace {

StartedHost<DrawingHost> startedHost("the drawing stack runs without having been started");

}  // namespace

const DrawingHost& drawingHost() { return startedHost.get(); }

const DrawingFunctions& startDrawing(const DrawingHost& host) {
  startedHost.start(host);
  static const DrawingFunctions functions{
      .renderPNG = &renderPNG,
      .textMeasurer = []() -> std::shared_ptr<const TextMeasurer> {
        return std::make_shared<const FontTextMeasurer>();
      },
      .assetSizes = []() -> std::shared_ptr<const AssetSizes> {
        return std::make_shared<const CatalogAssetSizes>();
      },
      .hasFontFace = [](std::string_view faceName) -> std::optional<bool> {
        const std::shared_ptr<const FontSet> fonts = FontSet::shared();
        if (fonts == nullptr) return std::nullopt;
        return fonts->hasFace(faceName);
      },
      .decodeImage = &decodeImage,
      .decodeImageFile = &decodeImageFile,
      .play = [](const DisplayList& list, double scale) { return play(list, scale); },
      .writePNG = &writePNG,
  };
  return functions;
}

}  // namespace platform::ui

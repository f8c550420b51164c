#include "platform/ui/render/DrawingStack.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "platform/ui/render/FontTextMeasurer.h"
#include "platform/ui/render/ImageDecoder.h"
#include "platform/ui/render/Renderer.h"

namespace platform::ui {
namespace {

std::atomic<const DrawingHost*> startedHost{nullptr};

}  // namespace

const DrawingHost& drawingHost() {
  const DrawingHost* host = startedHost.load();
  if (host == nullptr) {
    // Only a build that runs the stack's code without providing it gets here.
    std::fputs("the drawing stack runs without having been started\n", stderr);
    std::abort();
  }
  return *host;
}

const DrawingFunctions& startDrawing(const DrawingHost& host) {
  const DrawingHost* none = nullptr;
  startedHost.compare_exchange_strong(none, &host);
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

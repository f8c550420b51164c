#include "platform/ui/Drawing.h"

#include "platform/bundle/Bundle.h"
#include "platform/foundation/LoadableModule.h"

namespace platform::ui {

const DrawingHost& programDrawingHost() {
  static const DrawingHost host{
      .resourcesDirectory = &Bundle::resourcesDirectory,
      .assetCatalog = &AssetCatalog::main,
      .startModule = &startModule,
      .fileSystem = &currentFileSystem,
  };
  return host;
}

Service<DrawingFunctions>& drawingService() {
  static Service<DrawingFunctions> service("drawing");
  return service;
}

Expected<const DrawingFunctions*> drawing() { return drawingService().table(); }

}  // namespace platform::ui

// The drawing provider of programs that load the drawing stack on first use: the module
// nivora_drawing beside the binary, started with the program's services.
#include "platform/foundation/ModuleTable.h"
#include "platform/ui/Drawing.h"

namespace platform::ui {
namespace {

Expected<const DrawingFunctions*> loadDrawing() {
  return startModuleTable<DrawingFunctions>("nivora_drawing", programDrawingHost());
}

[[maybe_unused]] const bool provided = drawingService().provide(&loadDrawing);

}  // namespace
}  // namespace platform::ui

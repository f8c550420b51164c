// The drawing provider of programs that load the drawing stack on first use: the module
// nivora_drawing beside the binary, started with the program's services.
#include "platform/foundation/LoadableModule.h"
#include "platform/ui/Drawing.h"

namespace platform::ui {
namespace {

Expected<const DrawingFunctions*> loadDrawing() {
  Expected<const void*> table = startModule("nivora_drawing", &programDrawingHost());
  if (!table) return Error{table.error()};
  return static_cast<const DrawingFunctions*>(*table);
}

[[maybe_unused]] const bool provided = drawingService().provide(&loadDrawing);

}  // namespace
}  // namespace platform::ui

// The drawing provider of programs that link the drawing stack in (platform_drawing_linked). The
// stack starts with the program's services as the program starts, so that its own code (and its
// tests) can run before the first drawing().
#include "platform/ui/render/DrawingStack.h"

namespace platform::ui {
namespace {

const DrawingFunctions& linked = startDrawing(programDrawingHost());

Expected<const DrawingFunctions*> linkedDrawing() { return &linked; }

[[maybe_unused]] const bool provided = drawingService().provide(&linkedDrawing);

}  // namespace
}  // namespace platform::ui

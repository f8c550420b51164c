// drawing() for programs that link the drawing stack in. Kept apart from the table so a program
// that loads the stack as a module defines drawing() itself and never pulls this in.
#include "platform/ui/render/LinkedDrawing.h"

namespace platform::ui {

Expected<const DrawingFunctions*> drawing() { return &linkedDrawingFunctions(); }

}  // namespace platform::ui

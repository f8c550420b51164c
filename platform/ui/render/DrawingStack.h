#pragma once
// The drawing stack's side of Drawing.h: its table of functions, started with the program's
// services, for programs that link the stack in (linked/LinkedDrawing.cpp) and for the module
// that carries it (module/DrawingModule.cpp).

#include "platform/ui/Drawing.h"

namespace platform::ui {

// Records the program's services and gives the stack's table. Started again, it keeps the first
// services.
const DrawingFunctions& startDrawing(const DrawingHost& host);

// The services the stack was started with; for the stack's own code, which runs only once it
// has been started.
const DrawingHost& drawingHost();

}  // namespace platform::ui

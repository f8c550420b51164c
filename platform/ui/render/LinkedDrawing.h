#pragma once
// The drawing functions of this library, for programs that link the drawing stack in and for the
// drawing module that carries it.

#include "platform/ui/Drawing.h"

namespace platform::ui {

const DrawingFunctions& linkedDrawingFunctions();

}  // namespace platform::ui

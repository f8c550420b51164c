// The drawing module's one entry: the table of the drawing stack it carries.
#include "platform/ui/render/LinkedDrawing.h"

extern "C" __attribute__((visibility("default"))) const platform::ui::DrawingFunctions*
nivora_drawing_functions() {
  return &platform::ui::linkedDrawingFunctions();
}

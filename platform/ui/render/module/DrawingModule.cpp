// The drawing module's entry: the stack it carries, started with the services of the program that
// loads it. Its vector pictures come from the module nivora_svg, loaded through the program the
// first time a picture is not in the raster caches or a picture's size is first read.
#include "platform/ui/render/DrawingStack.h"
#include "platform/ui/render/SvgDrawer.h"

namespace platform::ui {
namespace {

Expected<const SvgFunctions*> loadSvg() {
  Expected<const void*> table = drawingHost().startModule("nivora_svg", nullptr);
  if (!table) return Error{table.error()};
  return static_cast<const SvgFunctions*>(*table);
}

}  // namespace
}  // namespace platform::ui

extern "C" [[gnu::visibility("default")]] const void* nivora_module_start(const void* host) {
  using namespace platform::ui;
  svgService().provide(&loadSvg);
  return &startDrawing(*static_cast<const DrawingHost*>(host));
}

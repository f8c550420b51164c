// The vector picture module's entry: its drawing and size functions. It takes nothing from the
// program.
#include "platform/ui/render/svg/SvgDrawer.h"

extern "C" [[gnu::visibility("default")]] const void* nivora_module_start(const void*) {
  return &platform::ui::svgPictureFunctions();
}

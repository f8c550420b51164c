// svgDrawer() inside the drawing module: librsvg is loaded (module nivora_svg) the first time a
// picture is not in the raster caches.
#include <cstdio>

#include "platform/foundation/LoadableModule.h"
#include "platform/ui/render/SvgDrawer.h"

namespace platform::ui {

SvgDrawFunction svgDrawer() {
  static const SvgDrawFunction drawer = []() -> SvgDrawFunction {
    Expected<void*> entry = moduleEntry("nivora_svg", "nivora_svg_drawer");
    if (!entry) {
      std::fprintf(stderr, "error: vector pictures cannot be drawn: %s\n", entry.error().c_str());
      return nullptr;
    }
    return reinterpret_cast<SvgDrawFunction (*)()>(*entry)();
  }();
  return drawer;
}

}  // namespace platform::ui

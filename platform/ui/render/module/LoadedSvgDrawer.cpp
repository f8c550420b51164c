// svgDrawer() and svgSizer() inside the drawing module: librsvg is loaded (module nivora_svg) the
// first time a picture is not in the raster caches or a picture's size is first read.
#include <cstdio>

#include "platform/foundation/LoadableModule.h"
#include "platform/ui/render/SvgDrawer.h"

namespace platform::ui {

namespace {

// The module's entry `name`, called; null with the reason written to standard error.
template <typename Function>
Function loadedFunction(const char* name, const char* what) {
  Expected<void*> entry = moduleEntry("nivora_svg", name);
  if (!entry) {
    std::fprintf(stderr, "error: vector pictures cannot be %s: %s\n", what, entry.error().c_str());
    return nullptr;
  }
  return reinterpret_cast<Function (*)()>(*entry)();
}

}  // namespace

SvgDrawFunction svgDrawer() {
  static const SvgDrawFunction drawer =
      loadedFunction<SvgDrawFunction>("nivora_svg_drawer", "drawn");
  return drawer;
}

SvgSizeFunction svgSizer() {
  static const SvgSizeFunction sizer = loadedFunction<SvgSizeFunction>("nivora_svg_sizer", "read");
  return sizer;
}

}  // namespace platform::ui

// The vector picture module's entries: its drawing and size functions.
#include "platform/ui/render/svg/SvgDrawer.h"

extern "C" __attribute__((visibility("default"))) platform::ui::SvgDrawFunction
nivora_svg_drawer() {
  return &platform::ui::drawSvgPicture;
}

extern "C" __attribute__((visibility("default"))) platform::ui::SvgSizeFunction nivora_svg_sizer() {
  return &platform::ui::svgPictureSize;
}

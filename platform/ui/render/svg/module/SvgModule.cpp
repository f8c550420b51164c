// The vector picture module's one entry: its drawing function.
#include "platform/ui/render/svg/SvgDrawer.h"

extern "C" __attribute__((visibility("default"))) platform::ui::SvgDrawFunction
nivora_svg_drawer() {
  return &platform::ui::drawSvgPicture;
}

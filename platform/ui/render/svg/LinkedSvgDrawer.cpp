// svgDrawer() and svgSizer() for programs that link librsvg in. Kept apart from the drawing so the
// drawing module, which loads librsvg on demand, defines svgDrawer() itself.
#include "platform/ui/render/svg/SvgDrawer.h"

namespace platform::ui {

SvgDrawFunction svgDrawer() { return &drawSvgPicture; }

SvgSizeFunction svgSizer() { return &svgPictureSize; }

}  // namespace platform::ui

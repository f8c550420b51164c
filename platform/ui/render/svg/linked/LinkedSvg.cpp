// The vector picture provider of programs that link librsvg in with the drawing stack
// (platform_drawing_linked).
#include "platform/ui/render/svg/SvgDrawer.h"

namespace platform::ui {
namespace {

Expected<const SvgFunctions*> linkedSvg() { return &svgPictureFunctions(); }

[[maybe_unused]] const bool provided = svgService().provide(&linkedSvg);

}  // namespace
}  // namespace platform::ui

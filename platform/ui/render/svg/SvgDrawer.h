#pragma once
// The librsvg drawing behind svgDrawer().

#include "platform/ui/render/SvgDrawer.h"

namespace platform::ui {

cairo_surface_t* drawSvgPicture(std::string_view bytes, const std::filesystem::path& file,
                                Size intrinsic, int width, int height);

}  // namespace platform::ui

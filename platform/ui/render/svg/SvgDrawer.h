#pragma once
// The librsvg drawing and size reading behind svgDrawer() and svgSizer().

#include "platform/ui/render/SvgDrawer.h"

namespace platform::ui {

cairo_surface_t* drawSvgPicture(std::string_view bytes, const std::filesystem::path& file,
                                Size intrinsic, int width, int height);

std::optional<Size> svgPictureSize(std::string_view bytes, const std::filesystem::path& file);

}  // namespace platform::ui

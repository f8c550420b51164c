#pragma once
// The librsvg drawing and size reading behind svgFunctions().

#include "platform/ui/render/SvgDrawer.h"

namespace platform::ui {

cairo_surface_t* drawSvgPicture(std::string_view bytes, const std::filesystem::path& file,
                                Size intrinsic, int width, int height);

std::optional<Size> svgPictureSize(std::string_view bytes, const std::filesystem::path& file);

// The two, as the table programs that link librsvg in and the module nivora_svg give.
const SvgFunctions& svgPictureFunctions();

}  // namespace platform::ui

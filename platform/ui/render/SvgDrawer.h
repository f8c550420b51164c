#pragma once
// Vector pictures drawn at a pixel size, by librsvg. Programs that link the drawing stack in link
// it too (svg/linked/LinkedSvg.cpp provides it); the drawing module loads it as a module of its
// own (nivora_svg) the first time a picture is not in the raster caches, so drawing from cached
// pictures never loads librsvg.

#include <cairo.h>

#include <filesystem>
#include <optional>
#include <string_view>

#include "platform/foundation/Service.h"
#include "platform/ui/Geometry.h"

namespace platform::ui {

// The SVG `bytes` of `file` (which resolves their relative references), its viewport
// `intrinsic` points, drawn on a new ARGB32 surface of width x height pixels; null when the bytes
// are not a picture librsvg can draw.
using SvgDrawFunction = cairo_surface_t* (*)(std::string_view bytes,
                                             const std::filesystem::path& file, Size intrinsic,
                                             int width, int height);

// The intrinsic size in points of the SVG `bytes` of `file`, as librsvg reads it: the root
// element's width and height when both are absolute (physical units at 96 a inch, font units at
// its font size), one of them with the other from the viewBox's aspect, else the viewBox's size;
// none when the bytes are not a picture librsvg can load or no positive finite size follows.
using SvgSizeFunction = std::optional<Size> (*)(std::string_view bytes,
                                                const std::filesystem::path& file);

struct SvgFunctions {
  SvgDrawFunction draw;
  SvgSizeFunction size;
};

Service<SvgFunctions>& svgService();

// The vector picture functions, for pictures to be `what` ("drawn", "read"); null when they cannot
// be had, the reason written to standard error once for each `what`. Safe from any thread.
const SvgFunctions* svgFunctions(const char* what);

}  // namespace platform::ui

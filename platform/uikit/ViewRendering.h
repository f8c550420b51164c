#pragma once
// Drawing a view hierarchy: its layers, in order, with their transforms, opacity, backgrounds,
// corner radii, clipping, contents, drawn content and borders, as they show at the main run
// loop's current time (animations in flight included), become one display list that the view
// layer's player draws. Layers that need display are displayed first. Main thread only.

#include <filesystem>
#include <string>
#include <vector>

#include "platform/foundation/Expected.h"
#include "platform/ui/DisplayList.h"
#include "platform/ui/RenderedImage.h"
#include "platform/uikit/UIView.h"

namespace platform {

// The list of `view` and everything under it, in `view`'s bounds coordinates (the canvas is its
// bounds' size).
ui::DisplayList makeDisplayList(UIView& view);

// Lays the hierarchy out if it needs it and draws `view` at `scale` (1...4) pixels a point.
// The picture carries what a person would miss on it (ui::DrawingWarning), an image view that
// shows with no picture among them.
Expected<ui::RenderedImage> renderView(UIView& view, double scale);
// Draws as renderView does and writes the PNG; the picture's warnings.
Expected<std::vector<ui::DrawingWarning>> renderViewPNG(UIView& view, double scale,
                                                        const std::filesystem::path& out);

// One view a line, children indented by two spaces:
//   UILabel title (16, 75, 361 x 21)
// frames in the top-level view's coordinates; hidden views are marked "hidden".
std::string dumpFrames(UIView& view);

// "16", "20.5", "33.3333": the numbers of dumps and host output.
std::string formatPoints(double value);

}  // namespace platform

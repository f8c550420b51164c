#pragma once
// A drawn picture in memory, as the drawing functions (Drawing.h) make it, with pixel probes.

#include <vector>

#include "platform/ui/Bitmap.h"
#include "platform/ui/DrawingWarning.h"
#include "platform/ui/Geometry.h"

namespace platform::ui {

// Premultiplied ARGB at `bitmap.scale` pixels a point.
struct RenderedImage {
  Bitmap bitmap;
  // What a person would miss on it (DrawingWarning.h), in drawing order.
  std::vector<DrawingWarning> warnings = {};
  // The colour at a point (in points) as straight (not premultiplied) components 0...255;
  // transparent black outside. For pixel probes.
  struct RGBA {
    int red = 0, green = 0, blue = 0, alpha = 0;
    bool operator==(const RGBA&) const = default;
  };
  RGBA pixelAt(Point point) const;
};

}  // namespace platform::ui

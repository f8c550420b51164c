#pragma once
// A decoded picture: premultiplied ARGB pixels (32 bits each, native byte order, as the drawing
// library takes them) and the number of pixels per point. Immutable once made; shared between
// views through a shared pointer.

#include <cstdint>
#include <vector>

#include "platform/ui/Geometry.h"

namespace platform::ui {

struct Bitmap {
  int width = 0;   // pixels
  int height = 0;  // pixels
  double scale = 1;
  std::vector<std::uint32_t> pixels;  // width * height, row-major

  Size pointSize() const { return {width / scale, height / scale}; }
};

}  // namespace platform::ui

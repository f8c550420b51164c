#pragma once
// A decoded picture: premultiplied ARGB pixels (32 bits each, native byte order, as the drawing
// library takes them), the number of pixels per point and its size in points. Immutable once
// made; shared between views through a shared pointer.

#include <cstdint>
#include <vector>

#include "platform/ui/Geometry.h"

namespace platform::ui {

struct Bitmap {
  int width = 0;                      // pixels
  int height = 0;                     // pixels
  double scale = 1;                   // pixels a point (across, for a picture decoded reduced)
  std::vector<std::uint32_t> pixels;  // width * height, row-major
  // The picture's own size in points when it is not width x height pixels at `scale`: a picture
  // decoded reduced has whole pixels a side, rounded up, so its sides do not divide by one scale.
  // {0, 0}: width / scale x height / scale. Drawn, the pixels are stretched to it on each axis.
  Size points{};

  Size pointSize() const {
    return points.width > 0 && points.height > 0 ? points : Size{width / scale, height / scale};
  }
};

// A size in pixels; {0, 0} where no size is asked for.
struct PixelSize {
  int width = 0;
  int height = 0;
};

// Limits of picture decoding, whatever the bytes:
// - A decoded picture holds at most kMaxDecodedPixels (16 MB of ARGB, half of the memory a phone's
//   widget extension may use) and kMaxDecodedSide pixels a side (the largest picture the drawing
//   library takes): one drawn small, with no drawn size or past them is decoded reduced, never at
//   its full size.
// - Besides it, a decoder holds at most kMaxHeldBytes of picture it must keep whole until its end,
//   and rows: a JPEG sent in several scans (progressive, or a scan a component) keeps its
//   coefficients, 128 bytes per 8x8 block of each component; a lossless WebP its ARGB, 4 bytes a
//   pixel; a lossy WebP its transparency, up to 5 bytes a pixel. A picture past it is refused
//   from its header. Everything else streams rows (an interlaced PNG too large to hold is reduced
//   pass by pass).
// - Pictures larger than kMaxPictureSide a side (the largest a JPEG can state) or
//   kMaxPicturePixels in all are refused, and so are JPEGs of more than kMaxPictureScans scans:
//   the work alone would outlast a widget's render.
inline constexpr long long kMaxDecodedPixels = 4LL * 1024 * 1024;
inline constexpr int kMaxDecodedSide = 32767;
inline constexpr long long kMaxHeldBytes = 16LL * 1024 * 1024;
inline constexpr int kMaxPictureSide = 65535;
inline constexpr long long kMaxPicturePixels = 64LL * 1024 * 1024;
inline constexpr int kMaxPictureScans = 500;

}  // namespace platform::ui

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

// A size in pixels; {0, 0} where no size is asked for.
struct PixelSize {
  int width = 0;
  int height = 0;
};

// Limits of picture decoding. A decoded picture holds at most kMaxDecodedPixels (16 MB of ARGB,
// half of the memory a phone's widget extension may use): one drawn small or with no drawn size
// is decoded reduced, never at its full size. Pictures larger than kMaxPictureSide a side or
// kMaxPicturePixels in all are refused: decoding streams rows, so they would cost little memory,
// but the work alone would outlast a widget's render. Pictures a decoder must hold whole while
// decoding (interlaced PNG, progressive JPEG) are accepted up to kMaxDecodedPixels.
inline constexpr long long kMaxDecodedPixels = 4LL * 1024 * 1024;
inline constexpr int kMaxPictureSide = 16384;
inline constexpr long long kMaxPicturePixels = 64LL * 1024 * 1024;

}  // namespace platform::ui

#include "platform/ui/RenderedImage.h"

#include <cmath>

namespace platform::ui {

RenderedImage::RGBA RenderedImage::pixelAt(Point point) const {
  const int x = static_cast<int>(std::floor(point.x * bitmap.scale));
  const int y = static_cast<int>(std::floor(point.y * bitmap.scale));
  if (x < 0 || y < 0 || x >= bitmap.width || y >= bitmap.height) return {};
  const std::uint32_t p = bitmap.pixels[static_cast<size_t>(y) * bitmap.width + x];
  const int a = static_cast<int>(p >> 24);
  if (a == 0) return {};
  auto un = [a](std::uint32_t c) { return static_cast<int>(std::lround((c & 0xFF) * 255.0 / a)); };
  return {un(p >> 16), un(p >> 8), un(p), a};
}

}  // namespace platform::ui

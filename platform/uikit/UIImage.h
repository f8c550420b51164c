#pragma once
// A picture of the toolkit: a decoded bitmap at a scale (pixels a point). Immutable; shared.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>

#include "platform/ui/Bitmap.h"
#include "platform/uikit/CoreGraphics.h"

namespace platform {

class CGContext;

class UIImage {
 public:
  explicit UIImage(std::shared_ptr<const ui::Bitmap> bitmap) : bitmap_(std::move(bitmap)) {}

  // A picture from PNG, JPEG or WebP bytes at scale 1; null for anything that does not decode.
  // With the pixels it will cover on screen (`drawn`), a larger picture is decoded reduced to
  // what still covers them; its size in points stays the picture's own.
  static std::shared_ptr<UIImage> fromData(std::span<const std::uint8_t> bytes,
                                           ui::PixelSize drawn = {});

  // A picture of `size` points at `scale` drawn by `draw` (the image renderer); null when the
  // size is empty or too large to draw.
  static std::shared_ptr<UIImage> render(CGSize size, double scale,
                                         const std::function<void(CGContext&)>& draw);

  CGSize size() const { return bitmap_ ? bitmap_->pointSize() : CGSize{}; }
  double scale() const { return bitmap_ ? bitmap_->scale : 1; }
  const std::shared_ptr<const ui::Bitmap>& bitmap() const { return bitmap_; }

 private:
  std::shared_ptr<const ui::Bitmap> bitmap_;
};

}  // namespace platform

#pragma once
// The toolkit's geometry: points, sizes, rectangles and affine transforms in points (origin
// top-left, y down), the same values the declarative view layer uses, under the toolkit's names.

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/ui/Geometry.h"

namespace platform {

using CGFloat = double;
using CGPoint = ui::Point;
using CGSize = ui::Size;
using CGRect = ui::Rect;
using CGAffineTransform = ui::AffineTransform;

inline constexpr CGRect CGRectZero{};
inline const CGRect CGRectNull{std::numeric_limits<double>::infinity(),
                               std::numeric_limits<double>::infinity(), 0, 0};

inline bool isEmpty(const CGRect& r) { return !(r.width > 0) || !(r.height > 0); }
inline CGRect insetBy(const CGRect& r, double dx, double dy) {
  return {r.x + dx, r.y + dy, r.width - 2 * dx, r.height - 2 * dy};
}
// The smallest rectangle holding the four corners of `r` mapped by `t`.
inline CGRect applyTransform(const CGRect& r, const CGAffineTransform& t) {
  const CGPoint corners[4] = {t.apply({r.minX(), r.minY()}), t.apply({r.maxX(), r.minY()}),
                              t.apply({r.minX(), r.maxY()}), t.apply({r.maxX(), r.maxY()})};
  double x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
  for (const auto& c : corners) {
    x0 = std::min(x0, c.x), x1 = std::max(x1, c.x), y0 = std::min(y0, c.y), y1 = std::max(y1, c.y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}
// The inverse map; the identity for a transform that cannot be inverted.
inline CGAffineTransform inverted(const CGAffineTransform& t) {
  const double det = t.a * t.d - t.b * t.c;
  if (!std::isfinite(det) || std::abs(det) < 1e-12) return {};
  return {t.d / det,
          -t.b / det,
          -t.c / det,
          t.a / det,
          (t.c * t.ty - t.d * t.tx) / det,
          (t.b * t.tx - t.a * t.ty) / det};
}

// Insets of a rectangle's edges, as the toolkit names them (left and right, not leading and
// trailing).
struct UIEdgeInsets {
  double top = 0, left = 0, bottom = 0, right = 0;
  bool operator==(const UIEdgeInsets&) const = default;
};
inline CGRect inset(const CGRect& r, const UIEdgeInsets& i) {
  return {r.x + i.left, r.y + i.top, r.width - i.left - i.right, r.height - i.top - i.bottom};
}

}  // namespace platform

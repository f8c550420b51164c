#include "platform/ui/Shape.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/internal/Describe.h"

namespace platform::ui {
namespace {

// A rounded rectangle. Circular corners are quarter circles. Continuous corners blend into the
// straight edges: each corner starts `extent` = 1.528 r from the corner (less when the side is too
// short) and is one cubic whose control points sit closer to the corner, giving the gentler,
// curvature-continuous look of the platform's "continuous" style.
Path roundedRect(const Rect& r, double radius, RoundedCornerStyle style) {
  Path p;
  const double half = std::min(r.width, r.height) / 2;
  radius = std::clamp(radius, 0.0, half);
  if (radius <= 0) return p.addRect(r);
  double extent = radius;
  double k = 0.5522847498;  // circular quarter
  if (style == RoundedCornerStyle::continuous) {
    extent = std::min(radius * 1.528665, half);
    // Blend toward a circular corner as the extent is limited by the side length.
    const double room = (extent - radius) / (radius * 0.528665);
    k = 0.5522847498 + (0.72 - 0.5522847498) * std::clamp(room, 0.0, 1.0);
  }
  const double e = extent, c = e * (1 - k);
  const double x0 = r.x, y0 = r.y, x1 = r.maxX(), y1 = r.maxY();
  p.move({x0 + e, y0});
  p.addLine({x1 - e, y0});
  p.addCurve({x1, y0 + e}, {x1 - c, y0}, {x1, y0 + c});
  p.addLine({x1, y1 - e});
  p.addCurve({x1 - e, y1}, {x1, y1 - c}, {x1 - c, y1});
  p.addLine({x0 + e, y1});
  p.addCurve({x0, y1 - e}, {x0 + c, y1}, {x0, y1 - c});
  p.addLine({x0, y0 + e});
  p.addCurve({x0 + e, y0}, {x0, y0 + c}, {x0 + c, y0});
  return p.closeSubpath();
}

}  // namespace

Path Shape::pathIn(const Rect& r) const {
  switch (kind) {
    case Kind::rectangle:
      return Path().addRect(r);
    case Kind::roundedRectangle:
      return roundedRect(r, cornerRadius, style);
    case Kind::capsule:
      return roundedRect(r, std::min(r.width, r.height) / 2, RoundedCornerStyle::circular);
    case Kind::circle: {
      const double d = std::min(r.width, r.height);
      return Path().addEllipse({r.midX() - d / 2, r.midY() - d / 2, d, d});
    }
    case Kind::ellipse:
      return Path().addEllipse(r);
    case Kind::path:
      return path.translated(r.x, r.y);
  }
  return {};
}

std::string Shape::describe() const {
  switch (kind) {
    case Kind::rectangle:
      return "Rectangle";
    case Kind::roundedRectangle:
      return "RoundedRectangle " + ui_internal::number(cornerRadius) +
             (style == RoundedCornerStyle::continuous ? " continuous" : "");
    case Kind::capsule:
      return "Capsule";
    case Kind::circle:
      return "Circle";
    case Kind::ellipse:
      return "Ellipse";
    case Kind::path:
      return "Path";
  }
  return "Shape";
}

}  // namespace platform::ui

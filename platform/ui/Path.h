#pragma once
// A vector path in a view's own coordinates (points, y down), built like the platform's Path, and
// the fill and stroke settings that draw it.

#include <string>
#include <variant>
#include <vector>

#include "platform/ui/Geometry.h"

namespace platform::ui {

enum class FillRule { nonZero, evenOdd };
enum class LineCap { butt, round, square };
enum class LineJoin { miter, round, bevel };

struct FillStyle {
  FillRule rule = FillRule::nonZero;
  bool operator==(const FillStyle&) const = default;
};

struct StrokeStyle {
  double lineWidth = 1;
  LineCap lineCap = LineCap::butt;
  LineJoin lineJoin = LineJoin::miter;
  double miterLimit = 10;
  std::vector<double> dash = {};
  bool operator==(const StrokeStyle&) const = default;
};

class Path {
 public:
  struct MoveTo {
    Point to;
    bool operator==(const MoveTo&) const = default;
  };
  struct LineTo {
    Point to;
    bool operator==(const LineTo&) const = default;
  };
  struct CurveTo {
    Point control1, control2, to;
    bool operator==(const CurveTo&) const = default;
  };
  // A circular arc. With clockwise false the angle grows from start to end, which on screen
  // (y down) turns clockwise: the platform's flag refers to the unflipped coordinate system.
  struct Arc {
    Point center;
    double radius = 0;
    Angle startAngle, endAngle;
    bool clockwise = false;
    bool operator==(const Arc&) const = default;
  };
  struct Close {
    bool operator==(const Close&) const = default;
  };
  using Element = std::variant<MoveTo, LineTo, CurveTo, Arc, Close>;

  Path& move(Point to);
  Path& addLine(Point to);
  Path& addCurve(Point to, Point control1, Point control2);
  Path& addArc(Point center, double radius, Angle startAngle, Angle endAngle, bool clockwise);
  Path& addRect(const Rect& rect);
  Path& addEllipse(const Rect& rect);  // a closed subpath; a circle when the rect is square
  Path& closeSubpath();

  // The same path moved by (dx, dy).
  Path translated(double dx, double dy) const;
  const std::vector<Element>& elements() const { return elements_; }
  bool empty() const { return elements_.empty(); }
  // "M 0 0 L 10 0 A 5 5 r 4 0 90 Z ...": for dumps.
  std::string describe() const;
  bool operator==(const Path&) const = default;

 private:
  std::vector<Element> elements_;
};

}  // namespace platform::ui

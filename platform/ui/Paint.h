#pragma once
// What shapes and texts are filled with: a colour, or a linear or elliptical gradient whose
// geometry is given in the unit square of the filled element's frame.

#include <variant>
#include <vector>

#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"

namespace platform::ui {

struct GradientStop {
  ColorValue color;
  double location = 0;  // 0...1 along the gradient
  bool operator==(const GradientStop&) const = default;
};

struct Gradient {
  std::vector<GradientStop> stops;

  // Colours spread evenly from 0 to 1.
  static Gradient colors(const std::vector<ColorValue>& colors);
  bool operator==(const Gradient&) const = default;
};

struct LinearGradient {
  Gradient gradient;
  UnitPoint startPoint = UnitPoint::top();
  UnitPoint endPoint = UnitPoint::bottom();
  bool operator==(const LinearGradient&) const = default;
};

// An elliptical gradient fills the frame's inscribed ellipse: radius fractions are fractions of
// the frame's width (horizontally) and height (vertically); 0.5 reaches the frame's edges.
struct EllipticalGradient {
  Gradient gradient;
  UnitPoint center = UnitPoint::center();
  double startRadiusFraction = 0;
  double endRadiusFraction = 0.5;
  bool operator==(const EllipticalGradient&) const = default;
};

using Paint = std::variant<ColorValue, LinearGradient, EllipticalGradient>;

}  // namespace platform::ui

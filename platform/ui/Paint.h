#pragma once
// What shapes and texts are filled with: a colour, or a linear or elliptical gradient whose
// geometry is given in the unit square of the filled element's frame.

#include <variant>
#include <vector>

#include "platform/ui/Geometry.h"
#include "platform/uikit/UIColor.h"

namespace platform::ui {

// An sRGB colour, components 0...1 (alpha is the opacity). The toolkit's UIColor converts to it
// unchanged.
struct ColorValue {
  double red = 0;
  double green = 0;
  double blue = 0;
  double alpha = 1;

  ColorValue() = default;
  constexpr ColorValue(double r, double g, double b, double a = 1)
      : red(r), green(g), blue(b), alpha(a) {}
  ColorValue(const UIColor& c)  // NOLINT(google-explicit-constructor): the toolkit colour is ours
      : red(c.red), green(c.green), blue(c.blue), alpha(c.alpha) {}

  // The same colour with its opacity multiplied by `factor`.
  ColorValue opacity(double factor) const { return {red, green, blue, alpha * factor}; }
  bool operator==(const ColorValue&) const = default;
};

// Named colours, as the platform defines them.
namespace Color {
inline ColorValue rgb(double r, double g, double b, double opacity = 1) {
  return {r, g, b, opacity};
}
inline ColorValue black() { return {0, 0, 0}; }
inline ColorValue white() { return {1, 1, 1}; }
inline ColorValue clear() { return {0, 0, 0, 0}; }
inline ColorValue red() { return {1, 0.231, 0.188}; }
inline ColorValue gray() { return {0.557, 0.557, 0.576}; }
}  // namespace Color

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

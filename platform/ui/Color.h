#pragma once
// The colour value of the view layers: the declarative views fill with it, and the view toolkit's
// UIColor is this same type.

#include <ostream>

namespace platform::ui {

// An sRGB colour, components 0...1 (alpha is the opacity). Components are stored as given,
// without clamping, so a colour compares equal only to one built from the same four numbers.
struct ColorValue {
  double red = 0;
  double green = 0;
  double blue = 0;
  double alpha = 1;

  ColorValue() = default;
  constexpr ColorValue(double r, double g, double b, double a = 1)
      : red(r), green(g), blue(b), alpha(a) {}

  // The same colour with its opacity multiplied by `factor`.
  ColorValue opacity(double factor) const { return {red, green, blue, alpha * factor}; }
  bool operator==(const ColorValue&) const = default;
};

// "Color(r: 0.968627, g: 0.713725, b: 0.301961, a: 1)": for logs and test failure messages.
inline std::ostream& operator<<(std::ostream& out, const ColorValue& color) {
  return out << "Color(r: " << color.red << ", g: " << color.green << ", b: " << color.blue
             << ", a: " << color.alpha << ")";
}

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

}  // namespace platform::ui

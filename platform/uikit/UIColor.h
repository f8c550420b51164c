#pragma once
// A colour of the view toolkit: red, green, blue and alpha, each 0...1, in the sRGB colour space.
// A plain value; the declarative view layer wraps it unchanged. Components are stored as given,
// without clamping, so a colour compares equal only to one built from the same four numbers.

#include <ostream>

namespace platform {

struct UIColor {
  double red = 0;
  double green = 0;
  double blue = 0;
  double alpha = 0;

  bool operator==(const UIColor&) const = default;
};

// "UIColor(r: 0.968627, g: 0.713725, b: 0.301961, a: 1)": for logs and test failure messages.
inline std::ostream& operator<<(std::ostream& out, const UIColor& color) {
  return out << "UIColor(r: " << color.red << ", g: " << color.green << ", b: " << color.blue
             << ", a: " << color.alpha << ")";
}

}  // namespace platform

#include "platform/ui/internal/Describe.h"

#include <cmath>
#include <cstdio>

namespace platform::ui_internal {

using ui::Alignment;
using ui::ColorValue;
using ui::EdgeInsets;
using ui::EllipticalGradient;
using ui::Font;
using ui::FrameLimits;
using ui::Gradient;
using ui::LinearGradient;
using ui::Paint;
using ui::Rect;
using ui::StackAxis;
using ui::TextAlignment;
using ui::UnitPoint;

std::string number(double value) {
  if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
  if (std::isnan(value)) return "nan";
  if (std::fabs(value) < 0.0005) value = 0;
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.3f", value);
  std::string text = buffer;
  while (!text.empty() && text.back() == '0') text.pop_back();
  if (!text.empty() && text.back() == '.') text.pop_back();
  return text;
}

std::string optional(const std::optional<double>& value) { return value ? number(*value) : "-"; }

std::string quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    if (c == '\n') {
      out += "\\n";
      continue;
    }
    out += c;
  }
  return out + "\"";
}

std::string rect(const Rect& r) {
  return "(" + number(r.x) + ", " + number(r.y) + ", " + number(r.width) + " x " +
         number(r.height) + ")";
}

std::string insets(const EdgeInsets& i) {
  return "top " + number(i.top) + " leading " + number(i.leading) + " bottom " + number(i.bottom) +
         " trailing " + number(i.trailing);
}

std::string alignment(const Alignment& a) {
  static const char* vertical[] = {"top", "center", "bottom"};
  static const char* horizontal[] = {"Leading", "", "Trailing"};
  const int h = static_cast<int>(a.horizontal), v = static_cast<int>(a.vertical);
  if (v == 1) return h == 0 ? "leading" : h == 2 ? "trailing" : "center";
  return std::string(vertical[v]) + horizontal[h];
}

std::string frameLimits(const FrameLimits& l) {
  return "minWidth " + optional(l.minWidth) + " idealWidth " + optional(l.idealWidth) +
         " maxWidth " + optional(l.maxWidth) + " minHeight " + optional(l.minHeight) +
         " idealHeight " + optional(l.idealHeight) + " maxHeight " + optional(l.maxHeight);
}

std::string color(const ColorValue& c) {
  auto channel = [](double v) {
    return static_cast<int>(std::lround(std::clamp(v, 0.0, 1.0) * 255));
  };
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "#%02X%02X%02X", channel(c.red), channel(c.green),
                channel(c.blue));
  std::string out = buffer;
  if (c.alpha != 1) out += "@" + number(c.alpha);
  return out;
}

namespace {
std::string stops(const Gradient& g) {
  std::string out;
  for (const auto& s : g.stops)
    out += (out.empty() ? "" : " ") + color(s.color) + "@" + number(s.location);
  return out;
}
std::string unit(const UnitPoint& p) { return "(" + number(p.x) + ", " + number(p.y) + ")"; }
}  // namespace

std::string paint(const Paint& p) {
  if (const auto* c = std::get_if<ColorValue>(&p)) return color(*c);
  if (const auto* l = std::get_if<LinearGradient>(&p)) {
    return "linear[" + stops(l->gradient) + "] " + unit(l->startPoint) + "->" + unit(l->endPoint);
  }
  const auto& e = std::get<EllipticalGradient>(p);
  return "elliptical[" + stops(e.gradient) + "] center " + unit(e.center) + " radius " +
         number(e.startRadiusFraction) + "..." + number(e.endRadiusFraction);
}

std::string font(const Font& f) {
  std::string face =
      f.faceName.empty() ? "system-" + std::to_string(static_cast<int>(f.weight)) : f.faceName;
  return face + " " + number(f.size) + (f.monospacedDigits ? " monospacedDigits" : "");
}

std::string textAlignment(TextAlignment a) {
  switch (a) {
    case TextAlignment::leading:
      return "leading";
    case TextAlignment::center:
      return "center";
    case TextAlignment::trailing:
      return "trailing";
  }
  return "leading";
}

std::string stackName(StackAxis axis) {
  switch (axis) {
    case StackAxis::horizontal:
      return "HStack";
    case StackAxis::vertical:
      return "VStack";
    case StackAxis::layered:
      return "ZStack";
  }
  return "Stack";
}

}  // namespace platform::ui_internal

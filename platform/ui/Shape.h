#pragma once
// The platform's shapes: a shape is a path that fits whatever rectangle layout gives it.

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/Paint.h"
#include "platform/ui/Path.h"

namespace platform::ui {

class View;

enum class RoundedCornerStyle { circular, continuous };

struct Shape {
  enum class Kind { rectangle, roundedRectangle, capsule, circle, ellipse, path };

  Kind kind = Kind::rectangle;
  double cornerRadius = 0;  // roundedRectangle
  RoundedCornerStyle style = RoundedCornerStyle::circular;
  Path path;  // Kind::path: in the shape's own coordinates, drawn as given whatever the frame

  // The outline for a frame. A circle is the largest one centred in the rect; a capsule's corner
  // radius is half its shorter side; corner radii are limited to half the shorter side.
  // Continuous corners start earlier and bend more gently than circular ones.
  Path pathIn(const Rect& rect) const;
  std::string describe() const;
  bool operator==(const Shape&) const = default;

  // The shape as a view filling its frame (View.h): with a paint, or stroked along its outline
  // (the stroke is centred on the outline). Without either it fills with the foreground style.
  View fill(const Paint& paint, FillStyle style = {}) const;
  View stroke(const Paint& paint, StrokeStyle style) const;
  View stroke(const Paint& paint, double lineWidth) const;
};

inline Shape Rectangle() { return {}; }
inline Shape RoundedRectangle(double cornerRadius,
                              RoundedCornerStyle style = RoundedCornerStyle::circular) {
  return {Shape::Kind::roundedRectangle, cornerRadius, style, {}};
}
inline Shape Capsule(RoundedCornerStyle style = RoundedCornerStyle::circular) {
  return {Shape::Kind::capsule, 0, style, {}};
}
inline Shape Circle() { return {Shape::Kind::circle, 0, RoundedCornerStyle::circular, {}}; }
inline Shape Ellipse() { return {Shape::Kind::ellipse, 0, RoundedCornerStyle::circular, {}}; }
inline Shape PathShape(Path path) {
  return {Shape::Kind::path, 0, RoundedCornerStyle::circular, std::move(path)};
}

}  // namespace platform::ui

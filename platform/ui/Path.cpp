#include "platform/ui/Path.h"

#include <cmath>

#include "platform/ui/internal/Describe.h"

namespace platform::ui {

Path& Path::move(Point to) {
  elements_.push_back(MoveTo{to});
  return *this;
}
Path& Path::addLine(Point to) {
  elements_.push_back(LineTo{to});
  return *this;
}
Path& Path::addCurve(Point to, Point control1, Point control2) {
  elements_.push_back(CurveTo{control1, control2, to});
  return *this;
}
Path& Path::addArc(Point center, double radius, Angle startAngle, Angle endAngle, bool clockwise) {
  elements_.push_back(Arc{center, std::max(0.0, radius), startAngle, endAngle, clockwise});
  return *this;
}
Path& Path::addRect(const Rect& r) {
  move({r.x, r.y});
  addLine({r.maxX(), r.y});
  addLine({r.maxX(), r.maxY()});
  addLine({r.x, r.maxY()});
  return closeSubpath();
}
Path& Path::addEllipse(const Rect& r) {
  // Four cubic quarter arcs; k places the control points of a circular quarter.
  constexpr double k = 0.5522847498;
  const double rx = r.width / 2, ry = r.height / 2, cx = r.midX(), cy = r.midY();
  move({cx + rx, cy});
  addCurve({cx, cy + ry}, {cx + rx, cy + k * ry}, {cx + k * rx, cy + ry});
  addCurve({cx - rx, cy}, {cx - k * rx, cy + ry}, {cx - rx, cy + k * ry});
  addCurve({cx, cy - ry}, {cx - rx, cy - k * ry}, {cx - k * rx, cy - ry});
  addCurve({cx + rx, cy}, {cx + k * rx, cy - ry}, {cx + rx, cy - k * ry});
  return closeSubpath();
}
Path& Path::closeSubpath() {
  elements_.push_back(Close{});
  return *this;
}

Path Path::translated(double dx, double dy) const {
  Path out;
  auto t = [&](Point p) { return Point{p.x + dx, p.y + dy}; };
  for (const auto& e : elements_) {
    if (const auto* m = std::get_if<MoveTo>(&e)) {
      out.elements_.push_back(MoveTo{t(m->to)});
    } else if (const auto* l = std::get_if<LineTo>(&e)) {
      out.elements_.push_back(LineTo{t(l->to)});
    } else if (const auto* c = std::get_if<CurveTo>(&e)) {
      out.elements_.push_back(CurveTo{t(c->control1), t(c->control2), t(c->to)});
    } else if (const auto* a = std::get_if<Arc>(&e)) {
      Arc moved = *a;
      moved.center = t(a->center);
      out.elements_.push_back(moved);
    } else {
      out.elements_.push_back(Close{});
    }
  }
  return out;
}

std::string Path::describe() const {
  using ui_internal::number;
  std::string out;
  auto point = [](Point p) { return number(p.x) + " " + number(p.y); };
  for (const auto& e : elements_) {
    if (!out.empty()) out += " ";
    if (const auto* m = std::get_if<MoveTo>(&e)) {
      out += "M " + point(m->to);
    } else if (const auto* l = std::get_if<LineTo>(&e)) {
      out += "L " + point(l->to);
    } else if (const auto* c = std::get_if<CurveTo>(&e)) {
      out += "C " + point(c->control1) + " " + point(c->control2) + " " + point(c->to);
    } else if (const auto* a = std::get_if<Arc>(&e)) {
      out += "A " + point(a->center) + " r " + number(a->radius) + " " +
             number(a->startAngle.degreesValue()) + " " + number(a->endAngle.degreesValue()) +
             (a->clockwise ? " cw" : " ccw");
    } else {
      out += "Z";
    }
  }
  return out;
}

}  // namespace platform::ui

#include "platform/uikit/CGContext.h"

#include "platform/uikit/UIImage.h"

namespace platform {

using DL = ui::DisplayList;

std::optional<CGGradient> CGGradient::make(const std::vector<UIColor>& colors,
                                           const std::vector<double>& locations) {
  if (colors.empty() || (!locations.empty() && locations.size() != colors.size())) {
    return std::nullopt;
  }
  CGGradient g;
  for (size_t i = 0; i < colors.size(); ++i) {
    const double location = !locations.empty()   ? locations[i]
                            : colors.size() == 1 ? 0
                                                 : static_cast<double>(i) / (colors.size() - 1);
    g.gradient_.stops.push_back({colors[i], location});
  }
  return g;
}

void CGContext::saveGState() {
  ++depth_;
  commands_.push_back(DL::Save{});
}

void CGContext::restoreGState() {
  if (depth_ == 0) return;  // unbalanced restores are ignored, as the platform does
  --depth_;
  commands_.push_back(DL::Restore{});
}

void CGContext::clip(const ui::Path& path) { commands_.push_back(DL::Clip{path}); }

void CGContext::fill(const ui::Path& path, const UIColor& color) {
  commands_.push_back(DL::FillPath{path, ui::FillRule::nonZero, color, canvas_});
}

void CGContext::fill(const CGRect& rect, const UIColor& color) {
  ui::Path path;
  path.addRect(rect);
  fill(path, color);
}

void CGContext::stroke(const ui::Path& path, const UIColor& color, double lineWidth) {
  ui::StrokeStyle style;
  style.lineWidth = lineWidth;
  commands_.push_back(DL::StrokePath{path, style, color, canvas_});
}

void CGContext::drawLinearGradient(const CGGradient& gradient, CGPoint start, CGPoint end) {
  ui::Path path;
  path.addRect(canvas_);
  // The paint's points are unit points of the command's box: use a unit box at the origin.
  commands_.push_back(
      DL::FillPath{path,
                   ui::FillRule::nonZero,
                   ui::LinearGradient{gradient.gradient(), {start.x, start.y}, {end.x, end.y}},
                   {0, 0, 1, 1}});
}

void CGContext::drawRadialGradient(const CGGradient& gradient, CGPoint startCenter,
                                   double startRadius, CGPoint endCenter, double endRadius) {
  if (!(endRadius > 0) || !std::isfinite(endRadius)) return;
  ui::Path path;
  path.addRect(canvas_);
  // The elliptical paint spans its box: a square of the end circle, radius fraction 0.5 at the
  // box's edge.
  const CGRect box{endCenter.x - endRadius, endCenter.y - endRadius, 2 * endRadius, 2 * endRadius};
  ui::EllipticalGradient paint{gradient.gradient(), ui::UnitPoint::center(),
                               std::max(0.0, startRadius) / (2 * endRadius), 0.5};
  commands_.push_back(DL::FillPath{path, ui::FillRule::nonZero, paint, box});
}

void CGContext::draw(const UIImage& image, const CGRect& rect) {
  if (!image.bitmap()) return;
  commands_.push_back(DL::DrawImage{"", image.bitmap(), ui::Interpolation::medium, rect, ""});
}

void CGContext::drawText(const ui::TextDraw& text, const CGRect& box) {
  commands_.push_back(DL::DrawText{text, box, ""});
}

ui::Path roundedRectPath(const CGRect& r, double radius) {
  ui::Path path;
  radius = std::clamp(radius, 0.0, std::min(r.width, r.height) / 2);
  if (!(radius > 0)) {
    path.addRect(r);
    return path;
  }
  using ui::Angle;
  path.move({r.minX() + radius, r.minY()});
  path.addLine({r.maxX() - radius, r.minY()});
  path.addArc({r.maxX() - radius, r.minY() + radius}, radius, Angle::degrees(-90),
              Angle::degrees(0), false);
  path.addLine({r.maxX(), r.maxY() - radius});
  path.addArc({r.maxX() - radius, r.maxY() - radius}, radius, Angle::degrees(0), Angle::degrees(90),
              false);
  path.addLine({r.minX() + radius, r.maxY()});
  path.addArc({r.minX() + radius, r.maxY() - radius}, radius, Angle::degrees(90),
              Angle::degrees(180), false);
  path.addLine({r.minX(), r.minY() + radius});
  path.addArc({r.minX() + radius, r.minY() + radius}, radius, Angle::degrees(180),
              Angle::degrees(270), false);
  path.closeSubpath();
  return path;
}

}  // namespace platform

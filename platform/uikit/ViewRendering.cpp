#include "platform/uikit/ViewRendering.h"

#include <cmath>
#include <sstream>

#include "platform/ui/Drawing.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"

namespace platform {
namespace {

using DL = ui::DisplayList;

void displayAll(CALayer& layer) {
  layer.displayIfNeeded();
  for (const auto& sub : layer.sublayers()) displayAll(*sub);
}

// Where a picture of `size` goes in `bounds` for a gravity.
CGRect contentsRect(const CGRect& b, CGSize size, ContentsGravity gravity) {
  if (!(size.width > 0) || !(size.height > 0)) return b;
  const double sx = b.width / size.width, sy = b.height / size.height;
  switch (gravity) {
    case ContentsGravity::resize:
      return b;
    case ContentsGravity::resizeAspect:
    case ContentsGravity::resizeAspectFill: {
      const double s =
          gravity == ContentsGravity::resizeAspect ? std::min(sx, sy) : std::max(sx, sy);
      const double w = size.width * s, h = size.height * s;
      return {b.midX() - w / 2, b.midY() - h / 2, w, h};
    }
    default:
      break;
  }
  double x = b.midX() - size.width / 2, y = b.midY() - size.height / 2;
  switch (gravity) {
    case ContentsGravity::top:
    case ContentsGravity::topLeft:
    case ContentsGravity::topRight:
      y = b.minY();
      break;
    case ContentsGravity::bottom:
    case ContentsGravity::bottomLeft:
    case ContentsGravity::bottomRight:
      y = b.maxY() - size.height;
      break;
    default:
      break;
  }
  switch (gravity) {
    case ContentsGravity::left:
    case ContentsGravity::topLeft:
    case ContentsGravity::bottomLeft:
      x = b.minX();
      break;
    case ContentsGravity::right:
    case ContentsGravity::topRight:
    case ContentsGravity::bottomRight:
      x = b.maxX() - size.width;
      break;
    default:
      break;
  }
  return {x, y, size.width, size.height};
}

void emit(CALayer& layer, std::vector<DL::Command>& out, bool isRoot) {
  layer.setPresented();
  const auto p = layer.presentation();
  if (layer.isHidden() || !(p.opacity > 0)) return;
  const CGRect b = p.bounds;
  out.push_back(DL::Save{});
  if (!isRoot) {
    const CGPoint a = layer.anchorPoint();
    const auto toAnchor =
        CGAffineTransform::translation(-b.x - a.x * b.width, -b.y - a.y * b.height);
    out.push_back(DL::Concat{CGAffineTransform::translation(p.position.x, p.position.y)
                                 .after(p.transform)
                                 .after(toAnchor)});
  } else {
    out.push_back(DL::Concat{CGAffineTransform::translation(-b.x, -b.y)});
  }
  const bool grouped = p.opacity < 1;
  if (grouped) out.push_back(DL::BeginLayer{p.opacity});
  const ui::Path shape = roundedRectPath(b, layer.cornerRadius());
  if (const auto& backdrop = layer.backdrop()) {
    out.push_back(DL::BackdropFilter{shape, backdrop->radius, backdrop->saturation, backdrop->tint,
                                     backdrop->scale});
  }
  if (p.backgroundColor && p.backgroundColor->alpha > 0) {
    out.push_back(DL::FillPath{shape, ui::FillRule::nonZero, *p.backgroundColor, b});
  }
  if (layer.masksToBounds()) {
    out.push_back(DL::Save{});
    out.push_back(DL::Clip{shape});
  }
  if (const auto& image = layer.contents(); image && image->bitmap()) {
    out.push_back(DL::DrawImage{"", image->bitmap(), ui::Interpolation::high,
                                contentsRect(b, image->size(), layer.contentsGravity()), ""});
  }
  if (!layer.drawnContent().empty()) {
    out.push_back(DL::Save{});
    out.insert(out.end(), layer.drawnContent().begin(), layer.drawnContent().end());
    out.push_back(DL::Restore{});
  }
  for (const auto& sub : layer.sublayers()) emit(*sub, out, false);
  if (layer.masksToBounds()) out.push_back(DL::Restore{});
  if (layer.borderWidth() > 0 && layer.borderColor() && layer.borderColor()->alpha > 0) {
    const double w = layer.borderWidth();
    ui::StrokeStyle style;
    style.lineWidth = w;
    out.push_back(DL::StrokePath{
        roundedRectPath(insetBy(b, w / 2, w / 2), std::max(0.0, layer.cornerRadius() - w / 2)),
        style, *layer.borderColor(), b});
  }
  if (grouped) out.push_back(DL::EndLayer{});
  out.push_back(DL::Restore{});
}

void dump(UIView& view, int depth, std::ostringstream& out) {
  const CGRect r = view.convertTo(view.bounds(), nullptr);
  out << std::string(static_cast<size_t>(depth) * 2, ' ') << view.className();
  if (!view.accessibilityIdentifier.empty()) out << ' ' << view.accessibilityIdentifier;
  out << " (" << formatPoints(r.x) << ", " << formatPoints(r.y) << ", " << formatPoints(r.width)
      << " x " << formatPoints(r.height) << ")";
  if (view.isHidden()) out << " hidden";
  out << '\n';
  for (const auto& sub : view.subviews()) dump(*sub, depth + 1, out);
}

}  // namespace

std::string formatPoints(double value) {
  if (!std::isfinite(value)) return value > 0 ? "inf" : value < 0 ? "-inf" : "nan";
  if (std::abs(value) < 1e15 && std::abs(value - std::round(value)) < 1e-6) {
    const double r = std::round(value);
    return std::to_string(static_cast<long long>(r == 0 ? 0 : r));
  }
  if (std::abs(value) >= 1e15) {
    std::ostringstream s;
    s << value;  // far outside any screen: the shortest exact form will do
    return s.str();
  }
  std::ostringstream s;
  s.precision(4);
  s << std::fixed << value;
  std::string text = s.str();
  while (text.back() == '0') text.pop_back();
  if (text.back() == '.') text.pop_back();
  return text;
}

ui::DisplayList makeDisplayList(UIView& view) {
  displayAll(*view.layer());
  ui::DisplayList list;
  list.size = view.bounds().size();
  emit(*view.layer(), list.commands, true);
  return list;
}

namespace {

// Image views that show (not hidden, not transparent, with an area) and have no picture.
void emptyImageViews(UIView& view, CGPoint origin, std::vector<ui::DrawingWarning>& found) {
  if (view.isHidden() || view.alpha() <= 0) return;
  const CGRect frame = view.frame();
  const CGPoint at{origin.x + frame.x, origin.y + frame.y};
  if (auto* imageView = dynamic_cast<UIImageView*>(&view);
      imageView && !imageView->image() && frame.width > 0 && frame.height > 0) {
    ui::DrawingWarning w;
    w.kind = ui::DrawingWarning::Kind::pictureLeftOut;
    w.picture = "the image view's picture";
    w.frame = {at.x, at.y, frame.width, frame.height};
    found.push_back(std::move(w));
  }
  const CGPoint inner{at.x - view.bounds().x, at.y - view.bounds().y};
  for (const auto& sub : view.subviews()) emptyImageViews(*sub, inner, found);
}

}  // namespace

Expected<ui::RenderedImage> renderView(UIView& view, double scale) {
  view.layoutIfNeeded();
  auto image = ui::drawDisplayList(makeDisplayList(view), scale);
  if (!image) return image;
  std::vector<ui::DrawingWarning> empty;
  for (const auto& sub : view.subviews()) emptyImageViews(*sub, {0, 0}, empty);
  ui::addWarnings(image->warnings, empty);
  return image;
}

Expected<std::vector<ui::DrawingWarning>> renderViewPNG(UIView& view, double scale,
                                                        const std::filesystem::path& out) {
  auto image = renderView(view, scale);
  if (!image) return Error{image.error()};
  const auto drawing = ui::drawing();
  if (!drawing) return Error{drawing.error()};
  if (Status written = (*drawing)->writePNG(*image, out); !written) return Error{written.error()};
  return std::move(image->warnings);
}

std::string dumpFrames(UIView& view) {
  view.layoutIfNeeded();
  std::ostringstream out;
  dump(view, 0, out);
  return out.str();
}

}  // namespace platform

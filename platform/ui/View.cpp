#include "platform/ui/View.h"

#include <cmath>
#include <cstdio>
#include <sstream>

#include "platform/ui/ViewNode.h"
#include "platform/ui/internal/Describe.h"

namespace platform::ui {
namespace {

std::shared_ptr<const Node> make(auto value) {
  return std::make_shared<const Node>(Node{std::move(value)});
}

View modified(const View& content, Modifier modifier) {
  return View(make(ModifiedNode{content, std::move(modifier)}));
}

View patched(const View& content, EnvironmentPatch patch) {
  return modified(content, modifier::EnvironmentChange{std::move(patch)});
}

// Children of groups become children of the stack that holds them.
std::vector<View> flatten(std::vector<View> children) {
  std::vector<View> out;
  out.reserve(children.size());
  for (auto& child : children) {
    if (const auto* group = std::get_if<GroupNode>(&child.node().value)) {
      for (auto& inner : flatten(group->children)) out.push_back(std::move(inner));
    } else {
      out.push_back(std::move(child));
    }
  }
  return out;
}

View stack(StackAxis axis, Alignment alignment, std::optional<double> spacing,
           std::vector<View> children) {
  return View(make(StackNode{axis, alignment, spacing, flatten(std::move(children))}));
}

}  // namespace

// --- Environment ---

std::string_view widgetFamilyName(WidgetFamily family) {
  switch (family) {
    case WidgetFamily::systemSmall:
      return "systemSmall";
    case WidgetFamily::systemMedium:
      return "systemMedium";
    case WidgetFamily::systemLarge:
      return "systemLarge";
    case WidgetFamily::systemExtraLarge:
      return "systemExtraLarge";
    case WidgetFamily::accessoryCircular:
      return "accessoryCircular";
    case WidgetFamily::accessoryRectangular:
      return "accessoryRectangular";
    case WidgetFamily::accessoryInline:
      return "accessoryInline";
  }
  return "unknown";
}

Paint Environment::foreground() const {
  if (foregroundStyle) return *foregroundStyle;
  return colorScheme == ColorScheme::dark ? Color::white() : Color::black();
}

void EnvironmentPatch::applyTo(Environment& e) const {
  if (widgetFamily) e.widgetFamily = *widgetFamily;
  if (colorScheme) e.colorScheme = *colorScheme;
  if (font) e.font = *font;
  if (monospacedDigits) e.monospacedDigits = true;
  if (foregroundStyle) e.foregroundStyle = *foregroundStyle;
  if (tint) e.tint = *tint;
  if (lineLimit) e.lineLimit = *lineLimit;
  if (minimumScaleFactor) e.minimumScaleFactor = *minimumScaleFactor;
  if (multilineTextAlignment) e.multilineTextAlignment = *multilineTextAlignment;
  if (tracking) e.tracking = *tracking;
}

std::string EnvironmentPatch::describe() const {
  std::vector<std::string> parts;
  if (widgetFamily) parts.push_back("widgetFamily " + std::string(widgetFamilyName(*widgetFamily)));
  if (colorScheme) parts.push_back(*colorScheme == ColorScheme::dark ? "dark" : "light");
  if (font) parts.push_back("font " + ui_internal::font(*font));
  if (monospacedDigits) parts.push_back("monospacedDigit");
  if (foregroundStyle) parts.push_back("foreground " + ui_internal::paint(*foregroundStyle));
  if (tint) parts.push_back("tint " + ui_internal::color(*tint));
  if (lineLimit) {
    parts.push_back("lineLimit " +
                    (*lineLimit ? std::to_string(**lineLimit) : std::string("none")));
  }
  if (minimumScaleFactor)
    parts.push_back("minimumScaleFactor " + ui_internal::number(*minimumScaleFactor));
  if (multilineTextAlignment) {
    parts.push_back("multilineTextAlignment " +
                    ui_internal::textAlignment(*multilineTextAlignment));
  }
  if (tracking) parts.push_back("tracking " + ui_internal::number(*tracking));
  std::string out;
  for (const auto& p : parts) out += (out.empty() ? "" : ", ") + p;
  return out;
}

Gradient Gradient::colors(const std::vector<ColorValue>& colors) {
  Gradient g;
  for (size_t i = 0; i < colors.size(); ++i) {
    g.stops.push_back({colors[i], colors.size() == 1 ? 0.0 : double(i) / (colors.size() - 1)});
  }
  return g;
}

// --- Timer and progress ---

std::string timerText(const TimerTextNode& timer, Date now) {
  const double start = timer.interval.start.secondsSinceReferenceDate;
  const double end = timer.interval.end.secondsSinceReferenceDate;
  double seconds = 0;
  if (timer.countsDown) {
    seconds =
        std::ceil(std::clamp(end - now.secondsSinceReferenceDate, 0.0, std::max(0.0, end - start)));
  } else {
    seconds = std::floor(
        std::clamp(now.secondsSinceReferenceDate - start, 0.0, std::max(0.0, end - start)));
  }
  if (!std::isfinite(seconds) || seconds < 0) seconds = 0;
  const auto total = static_cast<long long>(std::min(seconds, 1e12));
  char buffer[48];
  if (timer.showsHours && total >= 3600) {
    std::snprintf(buffer, sizeof buffer, "%lld:%02lld:%02lld", total / 3600, total / 60 % 60,
                  total % 60);
  } else {
    std::snprintf(buffer, sizeof buffer, "%lld:%02lld", total / 60, total % 60);
  }
  return buffer;
}

double progressFraction(const ProgressNode& progress, Date now) {
  const double length = progress.interval.end.secondsSince(progress.interval.start);
  double done = length > 0 ? now.secondsSince(progress.interval.start) / length
                           : (now >= progress.interval.end ? 1.0 : 0.0);
  if (!std::isfinite(done)) done = 0;
  done = std::clamp(done, 0.0, 1.0);
  return progress.countsDown ? 1 - done : done;
}

// --- View ---

View::View() : node_(make(EmptyNode{})) {}
View::View(const ColorValue& color) : node_(make(PaintNode{color})) {}
View::View(const LinearGradient& gradient) : node_(make(PaintNode{gradient})) {}
View::View(const EllipticalGradient& gradient) : node_(make(PaintNode{gradient})) {}
View::View(const Paint& paint) : node_(make(PaintNode{paint})) {}
View::View(const Shape& shape) : node_(make(ShapeNode{shape, {}, {}, {}, {}})) {}
View::View(std::shared_ptr<const Node> node) : node_(node ? std::move(node) : make(EmptyNode{})) {}

View View::font(const Font& f) const { return patched(*this, {.font = f}); }
View View::foregroundColor(const ColorValue& c) const {
  return patched(*this, {.foregroundStyle = Paint(c)});
}
View View::foregroundStyle(const Paint& p) const { return patched(*this, {.foregroundStyle = p}); }
View View::tint(const ColorValue& c) const { return patched(*this, {.tint = c}); }
View View::tracking(double points) const { return patched(*this, {.tracking = points}); }
View View::lineLimit(std::optional<int> lines) const {
  if (lines && *lines < 1) lines = 1;  // a text always keeps its first line
  return patched(*this, {.lineLimit = lines});
}
View View::minimumScaleFactor(double factor) const {
  if (!std::isfinite(factor)) factor = 1;
  return patched(*this, {.minimumScaleFactor = std::clamp(factor, 0.01, 1.0)});
}
View View::multilineTextAlignment(TextAlignment a) const {
  return patched(*this, {.multilineTextAlignment = a});
}
View View::monospacedDigit() const { return patched(*this, {.monospacedDigits = true}); }

View View::resizable() const {
  const auto* image = std::get_if<ImageNode>(&node_->value);
  if (!image) return *this;
  ImageNode copy = *image;
  copy.resizable = true;
  return View(make(std::move(copy)));
}
View View::interpolation(Interpolation quality) const {
  const auto* image = std::get_if<ImageNode>(&node_->value);
  if (!image) return *this;
  ImageNode copy = *image;
  copy.interpolation = quality;
  return View(make(std::move(copy)));
}

View View::fill(const Paint& paint, FillStyle style) const {
  const auto* shape = std::get_if<ShapeNode>(&node_->value);
  if (!shape) return *this;
  return View(make(ShapeNode{shape->shape, paint, style, {}, {}}));
}
View View::stroke(const Paint& paint, StrokeStyle style) const {
  const auto* shape = std::get_if<ShapeNode>(&node_->value);
  if (!shape) return *this;
  return View(make(ShapeNode{shape->shape, {}, {}, paint, std::move(style)}));
}
View View::stroke(const Paint& paint, double lineWidth) const {
  return stroke(paint, StrokeStyle{.lineWidth = lineWidth});
}
View Shape::fill(const Paint& paint, FillStyle style) const {
  return View(*this).fill(paint, style);
}
View Shape::stroke(const Paint& paint, StrokeStyle style) const {
  return View(*this).stroke(paint, std::move(style));
}
View Shape::stroke(const Paint& paint, double lineWidth) const {
  return View(*this).stroke(paint, lineWidth);
}

View View::padding() const { return padding(EdgeSet::all(), kDefaultPadding); }
View View::padding(double length) const { return padding(EdgeSet::all(), length); }
View View::padding(EdgeSet edges) const { return padding(edges, kDefaultPadding); }
View View::padding(EdgeSet edges, double length) const {
  return padding(EdgeInsets{
      edges.contains(Edge::top) ? length : 0, edges.contains(Edge::leading) ? length : 0,
      edges.contains(Edge::bottom) ? length : 0, edges.contains(Edge::trailing) ? length : 0});
}
View View::padding(const EdgeInsets& insets) const {
  return modified(*this, modifier::Padding{insets});
}
View View::frame(std::optional<double> width, std::optional<double> height,
                 Alignment alignment) const {
  return modified(*this, modifier::Frame{width, height, alignment});
}
View View::frame(const FrameLimits& limits, Alignment alignment) const {
  return modified(*this, modifier::FlexibleFrame{limits, alignment});
}
View View::fixedSize(bool horizontal, bool vertical) const {
  return modified(*this, modifier::FixedSize{horizontal, vertical});
}
View View::aspectRatio(std::optional<double> ratio, ContentMode mode) const {
  if (ratio && !(*ratio > 0 && std::isfinite(*ratio))) ratio.reset();
  return modified(*this, modifier::AspectRatio{ratio, mode});
}
View View::layoutPriority(double priority) const {
  return modified(*this, modifier::LayoutPriority{priority});
}
View View::background(const View& view, Alignment alignment) const {
  return modified(*this, modifier::Background{view, alignment});
}
View View::overlay(const View& view, Alignment alignment) const {
  return modified(*this, modifier::Overlay{view, alignment});
}
View View::offset(double x, double y) const { return modified(*this, modifier::Offset{x, y}); }
View View::position(double x, double y) const { return modified(*this, modifier::Position{x, y}); }
View View::rotationEffect(Angle angle, UnitPoint anchor) const {
  return modified(*this, modifier::Rotation{angle, anchor});
}
View View::scaleEffect(double x, double y, UnitPoint anchor) const {
  return modified(*this, modifier::Scale{x, y, anchor});
}
View View::mask(const View& mask, Alignment alignment) const {
  return modified(*this, modifier::Mask{mask, alignment});
}
View View::clipShape(const Shape& shape, FillStyle style) const {
  return modified(*this, modifier::Clip{shape, style});
}
View View::shadow(const ColorValue& color, double radius, double x, double y) const {
  return modified(*this, modifier::Shadow{color, std::max(0.0, radius), x, y});
}
View View::opacity(double value) const {
  return modified(*this,
                  modifier::Opacity{std::isfinite(value) ? std::clamp(value, 0.0, 1.0) : 1.0});
}
View View::ignoresSafeArea(EdgeSet edges) const {
  return modified(*this, modifier::IgnoresSafeArea{edges});
}
View View::widgetURL(std::string url) const {
  return modified(*this, modifier::WidgetURL{std::move(url)});
}
View View::containerBackground(const View& background, ContainerBackgroundPlacement) const {
  return modified(*this, modifier::ContainerBackground{background});
}
View View::activityBackgroundTint(const ColorValue& color) const {
  return containerBackground(View(color));
}
View View::environment(WidgetFamily family) const {
  return patched(*this, {.widgetFamily = family});
}
View View::environment(ColorScheme scheme) const { return patched(*this, {.colorScheme = scheme}); }
View View::id(std::string name) const {
  return modified(*this, modifier::Identifier{std::move(name)});
}

// --- Builders ---

View EmptyView() { return View(); }
View Text(std::string text) { return View(make(TextNode{std::move(text)})); }
View TimerText(DateInterval interval, bool countsDown, bool showsHours) {
  return View(make(TimerTextNode{interval, countsDown, showsHours}));
}
View Image(std::string assetName) {
  return View(make(ImageNode{std::move(assetName), nullptr, false, Interpolation::medium}));
}
View Image(std::shared_ptr<const Bitmap> bitmap) {
  return View(make(ImageNode{"", std::move(bitmap), false, Interpolation::medium}));
}
View Spacer(std::optional<double> minLength) {
  if (minLength && !(*minLength >= 0 && std::isfinite(*minLength))) minLength = 0;
  return View(make(SpacerNode{minLength}));
}
View ProgressView(DateInterval interval, bool countsDown) {
  return View(make(ProgressNode{interval, countsDown}));
}
View VStack(HorizontalAlignment alignment, std::optional<double> spacing,
            std::vector<View> children) {
  return stack(StackAxis::vertical, {alignment, VerticalAlignment::center}, spacing,
               std::move(children));
}
View VStack(HorizontalAlignment alignment, std::vector<View> children) {
  return VStack(alignment, std::nullopt, std::move(children));
}
View VStack(std::vector<View> children) {
  return VStack(HorizontalAlignment::center, std::nullopt, std::move(children));
}
View HStack(VerticalAlignment alignment, std::optional<double> spacing,
            std::vector<View> children) {
  return stack(StackAxis::horizontal, {HorizontalAlignment::center, alignment}, spacing,
               std::move(children));
}
View HStack(VerticalAlignment alignment, std::vector<View> children) {
  return HStack(alignment, std::nullopt, std::move(children));
}
View HStack(std::vector<View> children) {
  return HStack(VerticalAlignment::center, std::nullopt, std::move(children));
}
View ZStack(Alignment alignment, std::vector<View> children) {
  return stack(StackAxis::layered, alignment, std::nullopt, std::move(children));
}
View ZStack(std::vector<View> children) { return ZStack(Alignment::center(), std::move(children)); }
View Group(std::vector<View> children) { return View(make(GroupNode{std::move(children)})); }
View GeometryReader(std::function<View(Size)> content) {
  return View(make(GeometryReaderNode{std::move(content)}));
}
View EnvironmentReader(std::function<View(const Environment&)> content) {
  return View(make(EnvironmentReaderNode{std::move(content)}));
}
View Button(std::string intentName, View label) {
  return modified(label, modifier::ButtonAction{std::move(intentName)});
}

// --- Dump ---

namespace {

std::string describeModifier(const Modifier& m) {
  using namespace ui_internal;
  return std::visit(
      [](const auto& v) -> std::string {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, modifier::Padding>) {
          return "padding " + insets(v.insets);
        } else if constexpr (std::is_same_v<T, modifier::Frame>) {
          return "frame width " + optional(v.width) + " height " + optional(v.height) + " " +
                 alignment(v.alignment);
        } else if constexpr (std::is_same_v<T, modifier::FlexibleFrame>) {
          return "frame " + frameLimits(v.limits) + " " + alignment(v.alignment);
        } else if constexpr (std::is_same_v<T, modifier::FixedSize>) {
          return std::string("fixedSize") + (v.horizontal ? " horizontal" : "") +
                 (v.vertical ? " vertical" : "");
        } else if constexpr (std::is_same_v<T, modifier::AspectRatio>) {
          return "aspectRatio " + optional(v.ratio) +
                 (v.mode == ContentMode::fit ? " fit" : " fill");
        } else if constexpr (std::is_same_v<T, modifier::LayoutPriority>) {
          return "layoutPriority " + number(v.priority);
        } else if constexpr (std::is_same_v<T, modifier::Background>) {
          return "background " + alignment(v.alignment);
        } else if constexpr (std::is_same_v<T, modifier::Overlay>) {
          return "overlay " + alignment(v.alignment);
        } else if constexpr (std::is_same_v<T, modifier::Offset>) {
          return "offset " + number(v.x) + " " + number(v.y);
        } else if constexpr (std::is_same_v<T, modifier::Position>) {
          return "position " + number(v.x) + " " + number(v.y);
        } else if constexpr (std::is_same_v<T, modifier::Rotation>) {
          return "rotation " + number(v.angle.degreesValue()) + "deg";
        } else if constexpr (std::is_same_v<T, modifier::Scale>) {
          return "scale " + number(v.x) + " " + number(v.y);
        } else if constexpr (std::is_same_v<T, modifier::Mask>) {
          return "mask " + alignment(v.alignment);
        } else if constexpr (std::is_same_v<T, modifier::Clip>) {
          return "clipShape " + v.shape.describe() +
                 (v.style.rule == FillRule::evenOdd ? " evenOdd" : "");
        } else if constexpr (std::is_same_v<T, modifier::Shadow>) {
          return "shadow " + color(v.color) + " radius " + number(v.radius) + " offset " +
                 number(v.x) + " " + number(v.y);
        } else if constexpr (std::is_same_v<T, modifier::Opacity>) {
          return "opacity " + number(v.value);
        } else if constexpr (std::is_same_v<T, modifier::IgnoresSafeArea>) {
          return "ignoresSafeArea";
        } else if constexpr (std::is_same_v<T, modifier::WidgetURL>) {
          return "widgetURL \"" + v.url + "\"";
        } else if constexpr (std::is_same_v<T, modifier::ContainerBackground>) {
          return "containerBackground";
        } else if constexpr (std::is_same_v<T, modifier::ButtonAction>) {
          return "button intent \"" + v.intent + "\"";
        } else if constexpr (std::is_same_v<T, modifier::EnvironmentChange>) {
          return "environment " + v.patch.describe();
        } else {
          return "id \"" + v.name + "\"";
        }
      },
      m);
}

void dumpNode(const View& view, int depth, std::ostringstream& out) {
  const std::string pad(depth * 2, ' ');
  const Node& node = view.node();
  std::visit(
      [&](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        using namespace ui_internal;
        if constexpr (std::is_same_v<T, EmptyNode>) {
          out << pad << "EmptyView\n";
        } else if constexpr (std::is_same_v<T, TextNode>) {
          out << pad << "Text " << quoted(v.text) << "\n";
        } else if constexpr (std::is_same_v<T, TimerTextNode>) {
          out << pad << "TimerText " << number(v.interval.start.secondsSinceReferenceDate) << "..."
              << number(v.interval.end.secondsSinceReferenceDate)
              << (v.countsDown ? " down" : " up") << (v.showsHours ? " hours" : "") << "\n";
        } else if constexpr (std::is_same_v<T, ImageNode>) {
          out << pad << "Image "
              << (v.bitmap ? "bitmap " + number(v.bitmap->width) + "x" + number(v.bitmap->height)
                           : quoted(v.assetName))
              << (v.resizable ? " resizable" : "") << "\n";
        } else if constexpr (std::is_same_v<T, ShapeNode>) {
          out << pad << v.shape.describe();
          if (v.fill) out << " fill " << paint(*v.fill);
          if (v.fillStyle.rule == FillRule::evenOdd) out << " evenOdd";
          if (v.strokePaint)
            out << " stroke " << paint(*v.strokePaint) << " width " << number(v.stroke.lineWidth);
          out << "\n";
        } else if constexpr (std::is_same_v<T, PaintNode>) {
          out << pad << "Paint " << paint(v.paint) << "\n";
        } else if constexpr (std::is_same_v<T, SpacerNode>) {
          out << pad << "Spacer minLength " << optional(v.minLength) << "\n";
        } else if constexpr (std::is_same_v<T, ProgressNode>) {
          out << pad << "ProgressView " << number(v.interval.start.secondsSinceReferenceDate)
              << "..." << number(v.interval.end.secondsSinceReferenceDate)
              << (v.countsDown ? " down" : " up") << "\n";
        } else if constexpr (std::is_same_v<T, StackNode>) {
          out << pad << stackName(v.axis) << " " << alignment(v.alignment) << " spacing "
              << optional(v.spacing) << "\n";
          for (const auto& child : v.children) dumpNode(child, depth + 1, out);
        } else if constexpr (std::is_same_v<T, GroupNode>) {
          out << pad << "Group\n";
          for (const auto& child : v.children) dumpNode(child, depth + 1, out);
        } else if constexpr (std::is_same_v<T, GeometryReaderNode>) {
          out << pad << "GeometryReader\n";
        } else if constexpr (std::is_same_v<T, EnvironmentReaderNode>) {
          out << pad << "EnvironmentReader\n";
        } else {
          out << pad << "." << describeModifier(v.modifier) << "\n";
          if (const auto* bg = std::get_if<modifier::Background>(&v.modifier)) {
            dumpNode(bg->view, depth + 2, out);
          } else if (const auto* ov = std::get_if<modifier::Overlay>(&v.modifier)) {
            dumpNode(ov->view, depth + 2, out);
          } else if (const auto* mask = std::get_if<modifier::Mask>(&v.modifier)) {
            dumpNode(mask->mask, depth + 2, out);
          } else if (const auto* cb = std::get_if<modifier::ContainerBackground>(&v.modifier)) {
            dumpNode(cb->background, depth + 2, out);
          }
          dumpNode(v.content, depth + 1, out);
        }
      },
      node.value);
}

}  // namespace

std::string View::dump() const {
  std::ostringstream out;
  dumpNode(*this, 0, out);
  return out.str();
}

}  // namespace platform::ui

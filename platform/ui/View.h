#pragma once
// The declarative view vocabulary. A View is an immutable value holding a tree node; builders
// make the leaves and containers, and each modifier returns a new view that wraps the old one,
// so modifiers apply in the order written (innermost first):
//
//   VStack(HorizontalAlignment::leading, 4,
//          {Text("5").font(Font::custom("Roobert-SemiBold", 14)).foregroundColor(Color::white()),
//           Spacer(),
//           Image("new_moon_phase_5").resizable().aspectRatio(ContentMode::fit).frame(54, 54)})
//       .padding(12)
//       .background(Color::rgb(0.09, 0.11, 0.15))
//       .widgetURL("widget://calendar")
//
// A view is data: it can be printed (dump), compared by identity, laid out (Layout.h) and drawn
// (render/Renderer.h). Views share their subtrees, so copying one is cheap. Thread-safety: a view
// is immutable and may be read from any thread; the functions held by GeometryReader and
// EnvironmentReader must be safe to call from the thread that lays the view out.

#include <functional>
#include <initializer_list>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Date.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/Environment.h"
#include "platform/ui/Font.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Path.h"
#include "platform/ui/Shape.h"

namespace platform::ui {

struct Node;

inline constexpr double kInfinity = std::numeric_limits<double>::infinity();

enum class ContentMode { fit, fill };
enum class Interpolation { none, low, medium, high };
enum class ContainerBackgroundPlacement { widget };

// A closed interval of instants, for the self-updating timer text and progress element.
struct DateInterval {
  Date start;
  Date end;
};

// Limits of a flexible frame; an absent value leaves that limit open.
struct FrameLimits {
  std::optional<double> minWidth = {};
  std::optional<double> idealWidth = {};
  std::optional<double> maxWidth = {};
  std::optional<double> minHeight = {};
  std::optional<double> idealHeight = {};
  std::optional<double> maxHeight = {};
};

class View {
 public:
  View();  // an empty view
  // A colour or gradient as a view fills the space it is offered.
  View(const ColorValue& color);             // NOLINT(google-explicit-constructor)
  View(const LinearGradient& gradient);      // NOLINT(google-explicit-constructor)
  View(const EllipticalGradient& gradient);  // NOLINT(google-explicit-constructor)
  View(const Paint& paint);                  // NOLINT(google-explicit-constructor)
  // A shape as a view fills its frame with the foreground style.
  View(const Shape& shape);  // NOLINT(google-explicit-constructor)
  explicit View(std::shared_ptr<const Node> node);

  const Node& node() const { return *node_; }
  const std::shared_ptr<const Node>& nodePointer() const { return node_; }

  // --- Text and paint (environment values for the subtree; the innermost setting wins) ---
  View font(const Font& font) const;
  View foregroundColor(const ColorValue& color) const;
  View foregroundStyle(const Paint& paint) const;
  View tint(const ColorValue& color) const;
  View tracking(double points) const;
  View lineLimit(std::optional<int> lines) const;
  View minimumScaleFactor(double factor) const;
  View multilineTextAlignment(TextAlignment alignment) const;
  View monospacedDigit() const;

  // --- Images (no effect on views that are not images) ---
  View resizable() const;
  View interpolation(Interpolation quality) const;

  // --- Shapes (no effect on views that are not shapes) ---
  View fill(const Paint& paint, FillStyle style = {}) const;
  View stroke(const Paint& paint, StrokeStyle style) const;
  View stroke(const Paint& paint, double lineWidth) const;

  // --- Layout ---
  View padding() const;  // the platform's default padding on all edges
  View padding(double length) const;
  View padding(EdgeSet edges) const;  // default padding on those edges
  View padding(EdgeSet edges, double length) const;
  View padding(const EdgeInsets& insets) const;
  View frame(std::optional<double> width, std::optional<double> height,
             Alignment alignment = Alignment::center()) const;
  View frame(const FrameLimits& limits, Alignment alignment = Alignment::center()) const;
  View fixedSize(bool horizontal = true, bool vertical = true) const;
  // A ratio of width to height; none: the child's ideal size gives it.
  View aspectRatio(std::optional<double> ratio, ContentMode mode) const;
  View aspectRatio(ContentMode mode) const { return aspectRatio(std::nullopt, mode); }
  View scaledToFit() const { return aspectRatio(ContentMode::fit); }
  View scaledToFill() const { return aspectRatio(ContentMode::fill); }
  View layoutPriority(double priority) const;

  // --- Composition and effects ---
  View background(const View& view, Alignment alignment = Alignment::center()) const;
  View overlay(const View& view, Alignment alignment = Alignment::center()) const;
  View offset(double x, double y) const;
  // Takes the whole proposed size and places the view's centre at (x, y) in it.
  View position(double x, double y) const;
  View rotationEffect(Angle angle, UnitPoint anchor = UnitPoint::center()) const;
  View scaleEffect(double x, double y, UnitPoint anchor = UnitPoint::center()) const;
  View scaleEffect(double s, UnitPoint anchor = UnitPoint::center()) const {
    return scaleEffect(s, s, anchor);
  }
  View mask(const View& mask, Alignment alignment = Alignment::center()) const;
  View clipShape(const Shape& shape, FillStyle style = {}) const;
  View clipped() const { return clipShape(Rectangle()); }
  View shadow(const ColorValue& color, double radius, double x = 0, double y = 0) const;
  View opacity(double value) const;

  // --- Host integration ---
  View ignoresSafeArea(EdgeSet edges = EdgeSet::all()) const;
  View widgetURL(std::string url) const;  // the whole widget opens this URL when tapped
  View containerBackground(const View& background, ContainerBackgroundPlacement placement =
                                                       ContainerBackgroundPlacement::widget) const;
  // The backdrop of a Live Activity's lock-screen presentation: laid out over the whole
  // presentation and drawn first, as a widget's container background is.
  View activityBackgroundTint(const ColorValue& color) const;
  View environment(WidgetFamily family) const;
  View environment(ColorScheme scheme) const;
  // A name for tests and dumps: layout results can be searched by it.
  View id(std::string name) const;

  // The tree as indented text, one node or modifier a line.
  std::string dump() const;

 private:
  std::shared_ptr<const Node> node_;
};

// --- Leaves ---
View EmptyView();
View Text(std::string text);
// The platform's self-updating timer text over an interval: the time left (counting down) or
// gone (counting up) at the render instant, "M:SS", with hours in front ("H:MM:SS") from one
// hour on when `showsHours`; zero outside the interval's running time.
View TimerText(DateInterval interval, bool countsDown = true, bool showsHours = true);
// A picture from the asset catalogue; a missing name draws nothing and keeps its frame.
View Image(std::string assetName);
View Image(std::shared_ptr<const Bitmap> bitmap);
View Spacer(std::optional<double> minLength = std::nullopt);
// The platform's self-updating linear progress element over an interval, tinted by `tint`:
// full at the start and empty at the end when counting down, the reverse otherwise.
View ProgressView(DateInterval interval, bool countsDown = false);

// --- Containers ---
View VStack(HorizontalAlignment alignment, std::optional<double> spacing,
            std::vector<View> children);
View VStack(HorizontalAlignment alignment, std::vector<View> children);
View VStack(std::vector<View> children);
View HStack(VerticalAlignment alignment, std::optional<double> spacing, std::vector<View> children);
View HStack(VerticalAlignment alignment, std::vector<View> children);
View HStack(std::vector<View> children);
View ZStack(Alignment alignment, std::vector<View> children);
View ZStack(std::vector<View> children);
// Children of a group inside a stack are the stack's children; elsewhere a group is a centred
// layered stack.
View Group(std::vector<View> children);
// Content built from the size the reader is offered; placed at the reader's top-leading corner.
View GeometryReader(std::function<View(Size)> content);
// Content built from the environment where it is placed (widget family, colour scheme, ...).
View EnvironmentReader(std::function<View(const Environment&)> content);
// A button that runs the named app intent when tapped; it looks like its label.
View Button(std::string intentName, View label);

}  // namespace platform::ui

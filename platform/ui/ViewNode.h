#pragma once
// The nodes a View holds: plain data, one struct per leaf, container and modifier. Read by layout
// and by tests; built only through the functions of View.h.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/ui/View.h"

namespace platform::ui {

// The environment values one modifier sets for its subtree.
struct EnvironmentPatch {
  std::optional<WidgetFamily> widgetFamily = {};
  std::optional<ColorScheme> colorScheme = {};
  std::optional<Font> font = {};
  bool monospacedDigits = false;  // sets the flag (it is never cleared below)
  std::optional<Paint> foregroundStyle = {};
  std::optional<ColorValue> tint = {};
  std::optional<std::optional<int>> lineLimit = {};
  std::optional<double> minimumScaleFactor = {};
  std::optional<TextAlignment> multilineTextAlignment = {};
  std::optional<double> tracking = {};

  void applyTo(Environment& environment) const;
  std::string describe() const;
};

namespace modifier {
struct Padding {
  EdgeInsets insets;
};
struct Frame {
  std::optional<double> width, height;
  Alignment alignment;
};
struct FlexibleFrame {
  FrameLimits limits;
  Alignment alignment;
};
struct FixedSize {
  bool horizontal = true, vertical = true;
};
struct AspectRatio {
  std::optional<double> ratio;
  ContentMode mode = ContentMode::fit;
};
struct LayoutPriority {
  double priority = 0;
};
struct Background {
  View view;
  Alignment alignment;
};
struct Overlay {
  View view;
  Alignment alignment;
};
struct Offset {
  double x = 0, y = 0;
};
struct Position {
  double x = 0, y = 0;
};
struct Rotation {
  Angle angle;
  UnitPoint anchor;
};
struct Scale {
  double x = 1, y = 1;
  UnitPoint anchor;
};
struct Mask {
  View mask;
  Alignment alignment;
};
struct Clip {
  Shape shape;
  FillStyle style;
};
struct Shadow {
  ColorValue color;
  double radius = 0, x = 0, y = 0;
};
struct Opacity {
  double value = 1;
};
struct IgnoresSafeArea {
  EdgeSet edges;
};
struct WidgetURL {
  std::string url;
};
struct ContainerBackground {
  View background;
};
struct ButtonAction {
  std::string intent;
};
struct EnvironmentChange {
  EnvironmentPatch patch;
};
struct Identifier {
  std::string name;
};
}  // namespace modifier

using Modifier =
    std::variant<modifier::Padding, modifier::Frame, modifier::FlexibleFrame, modifier::FixedSize,
                 modifier::AspectRatio, modifier::LayoutPriority, modifier::Background,
                 modifier::Overlay, modifier::Offset, modifier::Position, modifier::Rotation,
                 modifier::Scale, modifier::Mask, modifier::Clip, modifier::Shadow,
                 modifier::Opacity, modifier::IgnoresSafeArea, modifier::WidgetURL,
                 modifier::ContainerBackground, modifier::ButtonAction, modifier::EnvironmentChange,
                 modifier::Identifier>;

struct EmptyNode {};
struct TextNode {
  std::string text;
};
struct TimerTextNode {
  DateInterval interval;
  bool countsDown = true;
  bool showsHours = true;
};
struct ImageNode {
  std::string assetName;
  std::shared_ptr<const Bitmap> bitmap;  // when set, drawn instead of an asset
  bool resizable = false;
  Interpolation interpolation = Interpolation::medium;
};
struct ShapeNode {
  Shape shape;
  std::optional<Paint> fill;  // neither fill nor stroke: filled with the foreground style
  FillStyle fillStyle;
  std::optional<Paint> strokePaint;
  StrokeStyle stroke;
};
struct PaintNode {
  Paint paint;
};
struct SpacerNode {
  std::optional<double> minLength;
};
struct ProgressNode {
  DateInterval interval;
  bool countsDown = false;
};
enum class StackAxis { horizontal, vertical, layered };
struct StackNode {
  StackAxis axis = StackAxis::vertical;
  Alignment alignment;
  std::optional<double> spacing;
  std::vector<View> children;
};
struct GroupNode {
  std::vector<View> children;
};
struct GeometryReaderNode {
  std::function<View(Size)> content;
};
struct EnvironmentReaderNode {
  std::function<View(const Environment&)> content;
};
struct ModifiedNode {
  View content;
  Modifier modifier;
};

struct Node {
  std::variant<EmptyNode, TextNode, TimerTextNode, ImageNode, ShapeNode, PaintNode, SpacerNode,
               ProgressNode, StackNode, GroupNode, GeometryReaderNode, EnvironmentReaderNode,
               ModifiedNode>
      value;
};

// The platform's default spacing between stack children and default padding.
inline constexpr double kDefaultSpacing = 8;
inline constexpr double kDefaultPadding = 16;

// What a timer text reads at `now`: "M:SS", or "H:MM:SS" from one hour on when hours are shown
// (else minutes count on past 59). Counting down shows the whole seconds left (rounded up, so
// zero only from the end on); counting up the whole seconds gone since the start.
std::string timerText(const TimerTextNode& timer, Date now);

// The progress element's filled fraction at `now`, 0...1.
double progressFraction(const ProgressNode& progress, Date now);

}  // namespace platform::ui

#pragma once
// A drawing context of the toolkit: what a layer's draw hook or an image renderer draws into. It
// records plain display-list commands in the layer's own coordinates (points); the one player of
// the view layer draws them, so toolkit drawing takes the same path as every other picture.

#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/DisplayList.h"
#include "platform/uikit/CoreGraphics.h"
#include "platform/uikit/UIColor.h"

namespace platform {

class UIImage;

// Colours at locations 0...1. Made only from matching lists (see make()).
class CGGradient {
 public:
  // None when there are no colours or the locations are given and do not match the colours in
  // number; without locations the colours spread evenly from 0 to 1.
  static std::optional<CGGradient> make(const std::vector<UIColor>& colors,
                                        const std::vector<double>& locations = {});
  const ui::Gradient& gradient() const { return gradient_; }

 private:
  ui::Gradient gradient_;
};

class CGContext {
 public:
  // A context over `canvas` (the layer's bounds): gradients fill all of it.
  explicit CGContext(CGRect canvas) : canvas_(canvas) {}

  void saveGState();
  void restoreGState();
  void clip(const ui::Path& path);

  void fill(const ui::Path& path, const UIColor& color);
  void fill(const CGRect& rect, const UIColor& color);
  void stroke(const ui::Path& path, const UIColor& color, double lineWidth);
  void drawLinearGradient(const CGGradient& gradient, CGPoint start, CGPoint end);
  // Concentric circles only: the end centre is used for both. Colours continue beyond the end
  // circle; a zero end radius draws nothing.
  void drawRadialGradient(const CGGradient& gradient, CGPoint startCenter, double startRadius,
                          CGPoint endCenter, double endRadius);
  void draw(const UIImage& image, const CGRect& rect);
  void drawText(const ui::TextDraw& text, const CGRect& box);
  void append(ui::DisplayList::Command command) { commands_.push_back(std::move(command)); }

  const CGRect& canvas() const { return canvas_; }
  const std::vector<ui::DisplayList::Command>& commands() const { return commands_; }
  std::vector<ui::DisplayList::Command> takeCommands() { return std::move(commands_); }

 private:
  CGRect canvas_;
  int depth_ = 0;
  std::vector<ui::DisplayList::Command> commands_;
};

// A rectangle's outline with corners of `radius` (clamped to half the shorter side).
ui::Path roundedRectPath(const CGRect& rect, double radius);

}  // namespace platform

#pragma once
// The display list: plain drawing commands in absolute points, made from a layout and played by
// the one player that knows the drawing library (render/DisplayListPlayer.h). Paints' unit
// points refer to each command's `box`. Layers nest: every Begin has its End.

#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/ui/Layout.h"

namespace platform::ui {

struct DisplayList {
  struct Save {};
  struct Restore {};
  struct Concat {
    AffineTransform transform;
  };
  struct Clip {
    Path path;
    FillRule rule = FillRule::nonZero;
  };
  struct FillPath {
    Path path;
    FillRule rule = FillRule::nonZero;
    Paint paint;
    Rect box;
  };
  struct StrokePath {
    Path path;
    StrokeStyle style;
    Paint paint;
    Rect box;
  };
  // `view`: the nearest named box around the command (LayoutBox::id), for drawing warnings.
  struct DrawText {
    TextDraw text;
    Rect box;
    std::string view;
  };
  struct DrawImage {
    std::string assetName;
    std::shared_ptr<const Bitmap> bitmap;
    Interpolation interpolation = Interpolation::medium;
    Rect box;
    std::string view;
  };
  // Commands up to the matching EndLayer are drawn apart and composited at `opacity`.
  struct BeginLayer {
    double opacity = 1;
  };
  struct EndLayer {};
  // Content commands, then BeginMaskShape, then the mask's commands, then EndMask: the content is
  // shown where the mask is opaque.
  struct BeginMask {};
  struct BeginMaskShape {};
  struct EndMask {};
  // Commands up to EndShadow are drawn with a blurred shadow of their shape beneath them.
  struct BeginShadow {
    ColorValue color;
    double radius = 0, x = 0, y = 0;
  };
  struct EndShadow {};
  // What has been drawn so far under `clip` is replaced by itself blurred (a Gaussian whose
  // standard deviation is `radius` points), its saturation scaled by `saturation` (1: unchanged,
  // 0: grey), then covered by `tint`. `scale` is the resolution the blur works at (1: full; less is
  // coarser and cheaper), as the platform's blur effect takes it.
  struct BackdropFilter {
    Path clip;
    double radius = 0;
    double saturation = 1;
    std::optional<ColorValue> tint;
    double scale = 1;
  };

  using Command = std::variant<Save, Restore, Concat, Clip, FillPath, StrokePath, DrawText,
                               DrawImage, BeginLayer, EndLayer, BeginMask, BeginMaskShape, EndMask,
                               BeginShadow, EndShadow, BackdropFilter>;

  Size size;
  std::vector<Command> commands;

  // One command a line, nested commands indented.
  std::string dump() const;
};

DisplayList makeDisplayList(const LayoutResult& layout);

}  // namespace platform::ui

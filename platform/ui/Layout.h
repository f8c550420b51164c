#pragma once
// Layout: the pure step from a view tree to frames. The parent proposes a size, the child
// chooses its own, the parent places it (the rules are written out in Layout.cpp). Text sizes
// come from a TextMeasurer and picture sizes from an AssetSizes, so layout needs no fonts or
// files. The result is a tree of boxes in absolute points, printable with dump(), searchable by
// the names given with View::id, and the input of the display list (DisplayList.h).

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/ui/DrawingWarning.h"
#include "platform/ui/Environment.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Path.h"
#include "platform/ui/TextMeasurer.h"
#include "platform/ui/View.h"

namespace platform::ui {

// Intrinsic sizes of the asset catalogue's pictures, in points; none for a missing name.
class AssetSizes {
 public:
  virtual ~AssetSizes() = default;
  virtual std::optional<Size> sizeOfAsset(std::string_view name) const = 0;
};

// A catalogue without pictures: every name is missing.
const AssetSizes& noAssets();

// A text as laid out: what the player draws, wrapped at `wrapWidth` (none: unwrapped) into at
// most `maxLines` lines in all (every line counts, whatever broke it), at `scale` times the
// font's size, each line aligned in the box.
//
// Alignment and direction. The layout direction is always left to right (the app has no
// right-to-left localisation), but every paragraph is laid out from its own base direction, the
// one of its first strong character (Hebrew, Arabic: right to left; none: left to right), so its
// characters run right to left where they should. `alignment` is relative to that paragraph
// direction, as the natural alignment of the platform's text system is: leading puts a line at
// its paragraph's start edge (the left edge of a left-to-right paragraph, the right edge of a
// right-to-left one), trailing at the end edge, center in the middle. With `absoluteAlignment`
// (the toolkit's left and right alignments) leading is always the left edge and trailing the
// right. A line's ink stays inside the box where the box is wide enough for it.
struct TextDraw {
  std::string text;
  TextStyle style;  // font size already scaled
  double scale = 1;
  std::optional<double> wrapWidth;
  std::optional<int> maxLines;
  bool truncated = false;
  TextAlignment alignment = TextAlignment::leading;
  Paint paint;
  bool absoluteAlignment = false;
};

struct ImageDraw {
  std::string assetName;
  std::shared_ptr<const Bitmap> bitmap;
  Interpolation interpolation = Interpolation::medium;
  bool missing = false;  // a name without a picture: nothing is drawn
};

struct ShapeDraw {
  Path path;  // absolute
  std::optional<Paint> fill;
  FillRule rule = FillRule::nonZero;
  std::optional<Paint> strokePaint;
  StrokeStyle stroke;
};

// A visual effect of a modifier box on its content (its first child); for a mask, the second
// child is the mask.
struct EffectDraw {
  AffineTransform transform;  // about the box, in absolute points
  double opacity = 1;
  std::optional<Path> clip;  // absolute
  FillRule clipRule = FillRule::nonZero;
  bool masked = false;
  std::optional<ColorValue> shadowColor;
  double shadowRadius = 0, shadowX = 0, shadowY = 0;
};

struct LayoutBox {
  std::string kind;    // "VStack", "Text", "Image", "Shape", "padding", "frame", ...
  std::string detail;  // the text, the asset name, the modifier's parameters
  std::string id;      // the name given with View::id, on the box it names
  Rect frame;          // absolute, in points, before any effect transform
  std::variant<std::monostate, TextDraw, ImageDraw, ShapeDraw, EffectDraw> draw;
  std::vector<LayoutBox> children;  // in drawing order

  // This box or the first descendant (depth first) with that id.
  const LayoutBox* find(std::string_view name) const;
  // The text this box or its first descendant (depth first) draws, as it reads when drawn.
  std::optional<std::string> drawnText() const;
};

// What a tap at a place does: open a URL or run an app intent. Frames are in points.
struct TapTarget {
  Rect frame;
  std::string url;
  std::string intent;
  bool operator==(const TapTarget&) const = default;
};

struct LayoutResult {
  Size size;
  LayoutBox root;
  // The widget's container background, laid out over the whole widget, drawn first.
  std::optional<LayoutBox> containerBackground;
  // The widget URL (whole widget) first, then buttons in drawing order (later ones on top).
  std::vector<TapTarget> tapTargets;
  // What a person would miss on the drawn picture; filled by drawing (renderPNG), never by layout.
  std::vector<DrawingWarning> warnings;

  const LayoutBox* find(std::string_view name) const { return root.find(name); }
  // One box a line: "Kind detail (x, y, w x h) #id", children indented by two spaces.
  std::string dump() const;
};

// Lays `view` out in a container of `size` (the widget's size), the environment giving the
// family, colour scheme and render instant.
LayoutResult layout(const View& view, Size size, const Environment& environment,
                    const TextMeasurer& measurer, const AssetSizes& assets = noAssets());

// The size `view` chooses for a proposal, without placing it (for measuring components).
Size sizeThatFits(const View& view, ProposedSize proposal, const Environment& environment,
                  const TextMeasurer& measurer, const AssetSizes& assets = noAssets());

}  // namespace platform::ui

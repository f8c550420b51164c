#include "platform/uikit/UILabel.h"

#include <cmath>

#include "platform/ui/Drawing.h"
#include "platform/uikit/CGContext.h"
#include "platform/uikit/UIScreen.h"

namespace platform {
namespace {

ui::Font toFont(const UIFont& font) {
  return font.faceName.empty() ? ui::Font::system(font.pointSize)
                               : ui::Font::custom(font.faceName, font.pointSize);
}

// Natural (and justified, drawn as natural) follows each paragraph's own direction: a Hebrew or
// Arabic paragraph starts at the right edge in the left-to-right interface too. Left and right are
// the edges themselves.
void setAlignment(ui::TextDraw& draw, NSTextAlignment alignment) {
  draw.absoluteAlignment =
      alignment == NSTextAlignment::left || alignment == NSTextAlignment::right;
  switch (alignment) {
    case NSTextAlignment::center:
      draw.alignment = ui::TextAlignment::center;
      break;
    case NSTextAlignment::right:
      draw.alignment = ui::TextAlignment::trailing;
      break;
    default:
      draw.alignment = ui::TextAlignment::leading;
  }
}

const ui::TextMeasurer& measurer() {
  static const ui::DrawingTextMeasurer* m = new ui::DrawingTextMeasurer();
  return *m;
}

// Sizes round up to the pixel grid, as the platform's text sizes do.
double ceilToPixels(double value) {
  const double scale = UIScreen::main().scale();
  return std::ceil(value * scale - 1e-6) / scale;
}

}  // namespace

UIFont systemFont(double size) { return UIFont{"", size}; }

TextAttributes NSAttributedString::attributes(size_t at) const {
  for (const auto& run : runs) {
    if (at >= run.location && at < run.location + run.length) return run.attributes;
  }
  if (at == 0 && !runs.empty() && string.empty()) return runs.front().attributes;
  return {};
}

void UILabel::didCreate() {
  setUserInteractionEnabled(false);
  // Wrapping and truncation depend on the width: a new size draws anew.
  layer()->setNeedsDisplayOnBoundsChange(true);
  setNeedsDisplay();
}

void UILabel::changed() {
  invalidateIntrinsicContentSize();
  setNeedsDisplay();
}

void UILabel::setText(std::string text) {
  attributed_.reset();
  text_ = std::move(text);
  changed();
}
void UILabel::setFont(UIFont font) {
  font_ = std::move(font);
  changed();
}
void UILabel::setTextColor(UIColor color) {
  textColor_ = color;
  setNeedsDisplay();
}
void UILabel::setTextAlignment(NSTextAlignment alignment) {
  alignment_ = alignment;
  setNeedsDisplay();
}
void UILabel::setNumberOfLines(int lines) {
  numberOfLines_ = std::max(0, lines);
  changed();
}
void UILabel::setPreferredMaxLayoutWidth(double width) {
  preferredMaxLayoutWidth_ = std::max(0.0, width);
  changed();
}
void UILabel::setAttributedText(std::optional<NSAttributedString> text) {
  text_ = text ? text->string : std::string();
  attributed_ = std::move(text);
  changed();
}

ui::TextDraw UILabel::textDraw(std::optional<double> width) const {
  ui::TextDraw draw;
  draw.text = text_;
  UIFont font = font_;
  UIColor color = textColor_;
  NSTextAlignment alignment = alignment_;
  double tracking = 0, lineSpacing = 0, lineHeightMultiple = 0;
  if (attributed_) {
    const TextAttributes a = attributed_->attributes(0);
    if (a.font) font = *a.font;
    if (a.foregroundColor) color = *a.foregroundColor;
    if (a.kern) tracking = *a.kern;
    if (a.paragraphStyle) {
      alignment = a.paragraphStyle->alignment;
      lineSpacing = a.paragraphStyle->lineSpacing;
      lineHeightMultiple = a.paragraphStyle->lineHeightMultiple;
    }
  }
  draw.style = ui::TextStyle{toFont(font), tracking, lineSpacing, lineHeightMultiple};
  setAlignment(draw, alignment);
  draw.paint = color;
  if (numberOfLines_ != 1) {
    draw.wrapWidth = width;
    if (numberOfLines_ > 1) draw.maxLines = numberOfLines_;
  } else if (width) {
    // One line, cut with an ellipsis when it does not fit.
    draw.wrapWidth = width;
    draw.maxLines = 1;
  }
  return draw;
}

CGSize UILabel::intrinsicContentSize() {
  if (text_.empty()) return {0, 0};
  std::optional<double> width;
  if (numberOfLines_ != 1) {
    if (preferredMaxLayoutWidth_ > 0) {
      width = preferredMaxLayoutWidth_;
    } else if (bounds().width > 0) {
      width = bounds().width;
    }
  }
  ui::TextDraw d = textDraw(width);
  if (numberOfLines_ == 1) {
    // Its own width, on one line even when the text holds line feeds or separators.
    d.wrapWidth.reset();
    d.maxLines = 1;
  }
  const auto metrics = measurer().measure(d.text, d.style, d.wrapWidth, d.maxLines);
  return {ceilToPixels(metrics.size.width), ceilToPixels(metrics.size.height)};
}

std::optional<UIView::TextBaselines> UILabel::textBaselines() const {
  if (text_.empty()) return std::nullopt;
  // As drawn: at the label's width (before its first layout, on one line), centred in it.
  const double width = bounds().width;
  const ui::TextDraw d = textDraw(width > 0 ? std::optional(width) : std::nullopt);
  const auto metrics = measurer().measure(d.text, d.style, d.wrapWidth, d.maxLines);
  const double half = metrics.size.height / 2;
  return TextBaselines{metrics.firstBaseline - half, metrics.lastBaseline - half};
}

void UILabel::draw(CGRect rect, CGContext& context) {
  if (text_.empty() || isEmpty(rect)) return;
  ui::TextDraw d = textDraw(rect.width);
  const auto metrics = measurer().measure(d.text, d.style, d.wrapWidth, d.maxLines);
  d.truncated = metrics.truncated;
  // Centred vertically; a text taller than the label is cut at the bottom.
  const double height = std::min(metrics.size.height, rect.height);
  const double y = rect.y + (rect.height - height) / 2;
  context.drawText(d, {rect.x, y, rect.width, metrics.size.height});
}

}  // namespace platform

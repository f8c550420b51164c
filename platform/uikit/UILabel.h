#pragma once
// Labels: one text in one font, colour and alignment, on one line or wrapped over several, drawn
// vertically centred in the bounds (as the platform draws them). The intrinsic size is the text's
// measured size with the packaged faces; a label of several lines measures at its given width.
// The number of lines counts every line of the text, those line feeds and separators start
// included. Natural alignment follows each paragraph's direction (right-to-left paragraphs start
// at the right edge; the interface itself stays left to right); left and right are absolute.
//
// Attributed text: the attributes at the start of the text style the whole label (font, colour,
// tracking, paragraph alignment, line spacing and line height multiple); runs with other
// attributes are kept in the string but not drawn differently.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/uikit/UIFont.h"
#include "platform/uikit/UIView.h"

namespace platform {

enum class NSTextAlignment { left, center, right, justified, natural };
enum class NSLineBreakMode {
  byWordWrapping,
  byCharWrapping,
  byClipping,
  byTruncatingHead,
  byTruncatingTail,
  byTruncatingMiddle
};

struct NSParagraphStyle {
  NSTextAlignment alignment = NSTextAlignment::natural;
  double lineSpacing = 0;
  double lineHeightMultiple = 0;  // 0: the font's own line height
  double hyphenationFactor = 0;
  NSLineBreakMode lineBreakMode = NSLineBreakMode::byWordWrapping;
  bool operator==(const NSParagraphStyle&) const = default;
};

struct TextAttributes {
  std::optional<UIFont> font;
  std::optional<UIColor> foregroundColor;
  std::optional<NSParagraphStyle> paragraphStyle;
  std::optional<double> kern;
  bool operator==(const TextAttributes&) const = default;
};

// A text with attributes over ranges of it (byte offsets into the UTF-8 text).
struct NSAttributedString {
  struct Run {
    size_t location = 0, length = 0;
    TextAttributes attributes;
    bool operator==(const Run&) const = default;
  };
  std::string string;
  std::vector<Run> runs;

  NSAttributedString() = default;
  explicit NSAttributedString(std::string text, TextAttributes attributes = {})
      : string(std::move(text)), runs{{0, string.size(), std::move(attributes)}} {}
  // The attributes in force at a byte offset (empty outside every run).
  TextAttributes attributes(size_t at) const;
  bool operator==(const NSAttributedString&) const = default;
};

// The system font in the toolkit's system face.
UIFont systemFont(double size);

class UILabel : public UIView {
 public:
  using UIView::UIView;

  const std::string& text() const { return text_; }
  void setText(std::string text);
  const UIFont& font() const { return font_; }
  void setFont(UIFont font);
  const UIColor& textColor() const { return textColor_; }
  void setTextColor(UIColor color);
  NSTextAlignment textAlignment() const { return alignment_; }
  void setTextAlignment(NSTextAlignment alignment);
  // 0: as many lines as the text needs.
  int numberOfLines() const { return numberOfLines_; }
  void setNumberOfLines(int lines);
  // The wrapping width for the intrinsic size (0: the label's own width).
  double preferredMaxLayoutWidth() const { return preferredMaxLayoutWidth_; }
  void setPreferredMaxLayoutWidth(double width);
  // Setting attributed text sets the plain text to its string; setting the plain text clears
  // the attributes.
  const std::optional<NSAttributedString>& attributedText() const { return attributed_; }
  void setAttributedText(std::optional<NSAttributedString> text);

  CGSize intrinsicContentSize() override;
  bool intrinsicHeightDependsOnWidth() const override { return numberOfLines_ != 1; }
  std::optional<TextBaselines> textBaselines() const override;
  void draw(CGRect rect, CGContext& context) override;

  // The text as it will be drawn in a box of `width` (none: unwrapped), with its measured size.
  ui::TextDraw textDraw(std::optional<double> width) const;

 protected:
  void didCreate() override;

 private:
  void changed();

  std::string text_;
  UIFont font_ = systemFont(17);
  UIColor textColor_{0, 0, 0, 1};
  NSTextAlignment alignment_ = NSTextAlignment::natural;
  int numberOfLines_ = 1;
  double preferredMaxLayoutWidth_ = 0;
  std::optional<NSAttributedString> attributed_;
};

}  // namespace platform

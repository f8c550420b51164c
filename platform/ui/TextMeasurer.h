#pragma once
// How layout learns the size of a text: the one place fonts come in. Layout asks the measurer
// and decides itself about scaling and truncation, so the same rules run on real fonts (the
// renderer's measurer) and on the fixed-width measurer tests use.

#include <optional>
#include <string_view>

#include "platform/ui/Font.h"
#include "platform/ui/Geometry.h"

namespace platform::ui {

// The face, its size (already multiplied by any scale factor) and the extra space after each
// character.
struct TextStyle {
  Font font;
  double tracking = 0;
  double lineSpacing = 0;         // extra space between lines, in points
  double lineHeightMultiple = 0;  // line height as a multiple of the font's (0: the font's own)
};

struct TextMetrics {
  Size size;               // of the laid-out lines: widest line by the lines' total height
  int lineCount = 0;       // lines kept
  bool truncated = false;  // the text needed more lines than allowed and ends in an ellipsis
  // The baselines of the first and the last line kept, from the top of the lines.
  double firstBaseline = 0, lastBaseline = 0;
};

class TextMeasurer {
 public:
  virtual ~TextMeasurer() = default;

  // Lays `text` out in `style`: wrapping at word boundaries to `width` (none: each line on its
  // own; a word wider than the width breaks between characters), keeping at most `maxLines`
  // lines in all (none: all) with an ellipsis ending a cut text. A line feed, carriage return
  // (CR LF once), vertical tab, form feed, U+0085, U+2028 or U+2029 always starts a line, and
  // such lines count against the limit like wrapped ones. Never fails; an empty text is one
  // empty line.
  virtual TextMetrics measure(std::string_view text, const TextStyle& style,
                              std::optional<double> width, std::optional<int> maxLines) const = 0;

  // The height of one line in `style`.
  virtual double lineHeight(const TextStyle& style) const = 0;
};

// A measurer for layout tests: every character (code point) advances `advance` × size plus the
// tracking, a line is `lineHeight` × size tall with its baseline 4/5 of the way down, lines break
// at spaces, and an ellipsis is one character wide. Deterministic and font-free.
class FixedWidthTextMeasurer : public TextMeasurer {
 public:
  explicit FixedWidthTextMeasurer(double advance = 0.5, double lineHeight = 1.25)
      : advance_(advance), lineHeight_(lineHeight) {}

  TextMetrics measure(std::string_view text, const TextStyle& style, std::optional<double> width,
                      std::optional<int> maxLines) const override;
  double lineHeight(const TextStyle& style) const override { return style.font.size * lineHeight_; }

 private:
  double advance_;
  double lineHeight_;
};

}  // namespace platform::ui

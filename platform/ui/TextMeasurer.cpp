#include "platform/ui/TextMeasurer.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/foundation/Utf8.h"

namespace platform::ui {
namespace {

// Code points of a UTF-8 text, as lengths (each code point counts one).
std::vector<std::string_view> splitKeepEmpty(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (;;) {
    const size_t at = text.find(separator, start);
    parts.push_back(
        text.substr(start, at == std::string_view::npos ? text.size() - start : at - start));
    if (at == std::string_view::npos) return parts;
    start = at + 1;
  }
}

// The text cut at every line feed, carriage return (CR LF once), vertical tab, form feed,
// U+0085, U+2028 and U+2029.
std::vector<std::string_view> hardLines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  for (size_t i = 0; i < text.size();) {
    size_t length = 0;
    if (text.substr(i, 2) == "\r\n") {
      length = 2;
    } else if (std::string_view("\n\r\v\f").find(text[i]) != std::string_view::npos) {
      length = 1;
    } else if (text.substr(i, 2) == "\u0085") {
      length = 2;
    } else if (text.substr(i, 3) == "\u2028" || text.substr(i, 3) == "\u2029") {
      length = 3;
    }
    if (length == 0) {
      ++i;
      continue;
    }
    lines.push_back(text.substr(start, i - start));
    i += length;
    start = i;
  }
  lines.push_back(text.substr(start));
  return lines;
}

}  // namespace

TextMetrics FixedWidthTextMeasurer::measure(std::string_view text, const TextStyle& style,
                                            std::optional<double> width,
                                            std::optional<int> maxLines) const {
  const double a = std::max(0.0, style.font.size * advance_ + style.tracking);
  std::vector<double> lines;  // widths
  for (std::string_view paragraph : hardLines(text)) {
    if (!width) {
      lines.push_back(utf8CodePointCount(paragraph) * a);
      continue;
    }
    const size_t fit =
        a > 0 ? std::max<size_t>(1, static_cast<size_t>(std::floor(*width / a + 1e-9))) : SIZE_MAX;
    size_t current = 0;  // code points on the current line
    bool open = false;
    for (std::string_view word : splitKeepEmpty(paragraph, ' ')) {
      size_t length = utf8CodePointCount(word);
      if (open && current + 1 + length <= fit) {
        current += 1 + length;
        continue;
      }
      if (open) lines.push_back(current * a);
      while (length > fit) {  // a word wider than the line breaks between characters
        lines.push_back(fit * a);
        length -= fit;
      }
      current = length;
      open = true;
    }
    lines.push_back(current * a);
  }
  TextMetrics metrics;
  if (maxLines && static_cast<int>(lines.size()) > *maxLines) {
    lines.resize(std::max(1, *maxLines));
    double& last = lines.back();
    last = std::min(last + a, width ? std::max(*width, a) : INFINITY);  // the ellipsis
    metrics.truncated = true;
  }
  metrics.lineCount = static_cast<int>(lines.size());
  const double line = lineHeight(style);
  metrics.size = {*std::max_element(lines.begin(), lines.end()), lines.size() * line};
  metrics.firstBaseline = 0.8 * line;
  metrics.lastBaseline = (lines.size() - 1) * line + 0.8 * line;
  return metrics;
}

}  // namespace platform::ui

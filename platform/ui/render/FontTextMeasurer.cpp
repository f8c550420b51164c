#include "platform/ui/render/FontTextMeasurer.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <string>

#include "platform/ui/render/FontSetImpl.h"

namespace platform::ui {

TextMetrics FontTextMeasurer::measure(std::string_view text, const TextStyle& style,
                                      std::optional<double> width,
                                      std::optional<int> maxLines) const {
  if (!fonts_) return {};
  const auto& impl = fonts_->impl();
  std::lock_guard lock(impl.mutex);
  const FontSet::Impl::TextLayout laid = impl.makeLayout(text, style, width, maxLines);
  // The widest line as drawn: its logical extent and its ink together (marks and overhanging
  // glyphs reach past the advance). Not the union of the lines where the layout puts them: a
  // right-to-left paragraph sits at the wrap width's right edge, which says nothing of its width.
  double widest = 0;
  for (GSList* l = pango_layout_get_lines_readonly(laid.layout); l; l = l->next) {
    widest = std::max(widest, drawnExtent(static_cast<PangoLayoutLine*>(l->data)).width);
  }
  TextMetrics metrics;
  metrics.size = {widest, laid.height};
  if (width) metrics.size.width = std::min(metrics.size.width, std::max(0.0, *width));
  metrics.lineCount = pango_layout_get_line_count(laid.layout);
  metrics.truncated = laid.truncated;
  return metrics;
}

namespace {

// Every field of the style, the numbers by their bits (a total order, NaN included).
std::string styleKey(const TextStyle& style) {
  std::string key = style.font.faceName;
  key.push_back('\0');
  for (const double number :
       {style.font.size, style.tracking, style.lineSpacing, style.lineHeightMultiple}) {
    key += std::to_string(std::bit_cast<uint64_t>(number));
    key.push_back(',');
  }
  key += std::to_string(static_cast<int>(style.font.weight));
  key.push_back(style.font.monospacedDigits ? 'm' : 'p');
  return key;
}

constexpr size_t kMaxLineHeights = 1024;

}  // namespace

double FontTextMeasurer::lineHeight(const TextStyle& style) const {
  // The height of an empty line, laid out once per style and font set.
  if (!fonts_) return 0;
  const auto& impl = fonts_->impl();
  const std::string key = styleKey(style);
  {
    std::lock_guard lock(impl.mutex);
    if (auto found = impl.lineHeights.find(key); found != impl.lineHeights.end())
      return found->second;
  }
  const double height = measure("", style, std::nullopt, std::nullopt).size.height;
  std::lock_guard lock(impl.mutex);
  if (impl.lineHeights.size() >= kMaxLineHeights) impl.lineHeights.clear();
  impl.lineHeights.emplace(key, height);
  return height;
}

}  // namespace platform::ui

#include "platform/ui/render/FontTextMeasurer.h"

#include <algorithm>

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

double FontTextMeasurer::lineHeight(const TextStyle& style) const {
  return measure("", style, std::nullopt, std::nullopt).size.height;
}

}  // namespace platform::ui

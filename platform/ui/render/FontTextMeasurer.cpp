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
  // The widest line, not the union of the lines where the layout puts them: a right-to-left
  // paragraph sits at the layout's right edge, which says nothing of the space it takes.
  double widest = 0;
  for (GSList* l = pango_layout_get_lines_readonly(laid.layout); l; l = l->next) {
    PangoRectangle logical;
    pango_layout_line_get_extents(static_cast<PangoLayoutLine*>(l->data), nullptr, &logical);
    widest = std::max(widest, static_cast<double>(logical.width) / PANGO_SCALE);
  }
  PangoRectangle logical;
  pango_layout_get_extents(laid.layout, nullptr, &logical);
  TextMetrics metrics;
  metrics.size = {widest, static_cast<double>(logical.height) / PANGO_SCALE};
  if (width) metrics.size.width = std::min(metrics.size.width, std::max(0.0, *width));
  metrics.lineCount = pango_layout_get_line_count(laid.layout);
  metrics.truncated = laid.truncated;
  return metrics;
}

double FontTextMeasurer::lineHeight(const TextStyle& style) const {
  return measure("", style, std::nullopt, std::nullopt).size.height;
}

}  // namespace platform::ui

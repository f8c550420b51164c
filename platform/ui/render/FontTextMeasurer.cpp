#include "platform/ui/render/FontTextMeasurer.h"

#include "platform/ui/render/FontSetImpl.h"

namespace platform::ui {

TextMetrics FontTextMeasurer::measure(std::string_view text, const TextStyle& style,
                                      std::optional<double> width,
                                      std::optional<int> maxLines) const {
  if (!fonts_) return {};
  const auto& impl = fonts_->impl();
  std::lock_guard lock(impl.mutex);
  PangoLayout* layout = impl.makeLayout(text, style, width, maxLines);
  PangoRectangle logical;
  pango_layout_get_extents(layout, nullptr, &logical);
  TextMetrics metrics;
  metrics.size = {static_cast<double>(logical.width) / PANGO_SCALE,
                  static_cast<double>(logical.height) / PANGO_SCALE};
  if (width) metrics.size.width = std::min(metrics.size.width, std::max(0.0, *width));
  metrics.lineCount = pango_layout_get_line_count(layout);
  metrics.truncated = pango_layout_is_ellipsized(layout);
  g_object_unref(layout);
  return metrics;
}

double FontTextMeasurer::lineHeight(const TextStyle& style) const {
  return measure("", style, std::nullopt, std::nullopt).size.height;
}

}  // namespace platform::ui

#include "platform/ui/render/FontTextMeasurer.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <string>

#include "platform/ui/render/FontSetImpl.h"

namespace platform::ui {

namespace {

// Every field of the style, the numbers by their bits (a total order, NaN included).
void appendStyleKey(std::string& key, const TextStyle& style) {
  key += style.font.faceName;
  key.push_back('\0');
  for (const double number :
       {style.font.size, style.tracking, style.lineSpacing, style.lineHeightMultiple}) {
    key += std::to_string(std::bit_cast<uint64_t>(number));
    key.push_back(',');
  }
  key += std::to_string(static_cast<int>(style.font.weight));
  key.push_back(style.font.monospacedDigits ? 'm' : 'p');
}

// Enough for every text of a timeline's entries; past either the memory starts over (a key holds
// the whole text, however long).
constexpr size_t kMaxMeasured = 4096;
constexpr size_t kMaxMeasuredBytes = 16 * 1024 * 1024;

}  // namespace

TextMetrics FontTextMeasurer::measure(std::string_view text, const TextStyle& style,
                                      std::optional<double> width,
                                      std::optional<int> maxLines) const {
  if (!fonts_) return {};
  const auto& impl = fonts_->impl();
  std::string key;
  appendStyleKey(key, style);
  key += width ? std::to_string(std::bit_cast<uint64_t>(*width)) : "-";
  key.push_back(',');
  key += maxLines ? std::to_string(*maxLines) : "-";
  key.push_back('\0');
  key += text;
  std::lock_guard lock(impl.mutex);
  if (auto found = impl.measured.find(key); found != impl.measured.end()) return found->second;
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
  if (!laid.lines.empty()) {
    metrics.firstBaseline = laid.lines.front().baseline;
    metrics.lastBaseline = laid.lines.back().baseline;
  }
  if (impl.measured.size() >= kMaxMeasured || impl.measuredBytes + key.size() > kMaxMeasuredBytes) {
    impl.measured.clear();
    impl.measuredBytes = 0;
  }
  impl.measuredBytes += key.size();
  impl.measured.emplace(std::move(key), metrics);
  return metrics;
}

double FontTextMeasurer::lineHeight(const TextStyle& style) const {
  // The height of an empty line (measured once per style and font set, as every text is).
  return measure("", style, std::nullopt, std::nullopt).size.height;
}

}  // namespace platform::ui

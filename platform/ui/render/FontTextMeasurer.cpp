#include "platform/ui/render/FontTextMeasurer.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "platform/ui/render/FontSetImpl.h"

namespace platform::ui {

namespace {

// Enough for every text of a timeline's entries; past either the memory starts over (a key holds
// the whole text, however long).
constexpr size_t kMaxMeasured = 4096;
constexpr size_t kMaxMeasuredBytes = 16 * 1024 * 1024;

// The metrics of a laid-out text: its widest line as drawn (its logical extent and its ink
// together: marks and overhanging glyphs reach past the advance), not the union of the lines
// where the layout puts them (a right-to-left paragraph sits at the wrap width's right edge, which
// says nothing of its width), and the widest line's logical width as the text library breaks
// lines, in its units.
std::pair<TextMetrics, int> metricsOf(const FontSet::Impl::TextLayout& laid) {
  double widest = 0;
  int widestLogical = 0;
  for (GSList* l = pango_layout_get_lines_readonly(laid.layout); l; l = l->next) {
    auto* line = static_cast<PangoLayoutLine*>(l->data);
    widest = std::max(widest, drawnExtent(line).width);
    PangoRectangle logical;
    pango_layout_line_get_extents(line, nullptr, &logical);
    widestLogical = std::max(widestLogical, logical.width);
  }
  TextMetrics metrics;
  metrics.size = {widest, laid.height};
  metrics.lineCount = pango_layout_get_line_count(laid.layout);
  metrics.truncated = laid.truncated;
  if (!laid.lines.empty()) {
    metrics.firstBaseline = laid.lines.front().baseline;
    metrics.lastBaseline = laid.lines.back().baseline;
  }
  return {metrics, widestLogical};
}

// A request a short text's unwrapped layout answers: its lines all fit the width (with a point to
// spare, and the letter spacing the text library may count at a line's end while it breaks) and
// their count the line limit, so the text library would break none. None when it cannot.
std::optional<TextMetrics> fromUnwrapped(const FontSet::Impl::UnwrappedText& unwrapped,
                                         const TextStyle& style, std::optional<double> width,
                                         std::optional<int> maxLines) {
  if (maxLines && unwrapped.metrics.lineCount > std::max(1, *maxLines)) return std::nullopt;
  TextMetrics metrics = unwrapped.metrics;
  if (width) {
    const double room = std::floor(std::max(0.0, *width) * PANGO_SCALE);
    const double slack = (1 + 2 * std::fabs(style.tracking)) * PANGO_SCALE;
    if (!(unwrapped.widestLogical + slack <= room)) return std::nullopt;
    metrics.size.width = std::min(metrics.size.width, std::max(0.0, *width));
  }
  return metrics;
}

template <class Map>
void remember(Map& map, size_t& bytes, std::string key, typename Map::mapped_type value) {
  if (map.size() >= kMaxMeasured || bytes + key.size() > kMaxMeasuredBytes) {
    map.clear();
    bytes = 0;
  }
  bytes += key.size();
  map.emplace(std::move(key), std::move(value));
}

}  // namespace

TextMetrics FontTextMeasurer::measure(std::string_view text, const TextStyle& style,
                                      std::optional<double> width,
                                      std::optional<int> maxLines) const {
  if (!fonts_) return {};
  const auto& impl = fonts_->impl();
  std::string styleKey;
  FontSet::Impl::appendStyleKey(styleKey, style);
  std::string key = styleKey;
  key += width ? std::to_string(std::bit_cast<uint64_t>(*width)) : "-";
  key.push_back(',');
  key += maxLines ? std::to_string(*maxLines) : "-";
  key.push_back('\0');
  key += text;
  std::lock_guard lock(impl.mutex);
  if (auto found = impl.measured.find(key); found != impl.measured.end()) return found->second;
  std::optional<TextMetrics> metrics;
  if (FontSet::Impl::laidOutWhole(text)) {
    // A short text is laid out unwrapped first: most requests (each proposal of each entry) are
    // answered from that one layout.
    std::string textKey = std::move(styleKey);
    textKey.push_back('\0');
    textKey += text;
    auto unwrapped = impl.unwrapped.find(textKey);
    if (unwrapped == impl.unwrapped.end()) {
      const auto [natural, widestLogical] =
          metricsOf(impl.makeLayout(text, style, std::nullopt, std::nullopt));
      remember(impl.unwrapped, impl.unwrappedBytes, textKey, {natural, widestLogical});
      unwrapped = impl.unwrapped.find(textKey);
    }
    metrics = fromUnwrapped(unwrapped->second, style, width, maxLines);
  }
  if (!metrics) {
    metrics = metricsOf(impl.makeLayout(text, style, width, maxLines)).first;
    if (width) metrics->size.width = std::min(metrics->size.width, std::max(0.0, *width));
  }
  remember(impl.measured, impl.measuredBytes, std::move(key), *metrics);
  return *metrics;
}

double FontTextMeasurer::lineHeight(const TextStyle& style) const {
  // The height of an empty line (measured once per style and font set, as every text is).
  return measure("", style, std::nullopt, std::nullopt).size.height;
}

}  // namespace platform::ui

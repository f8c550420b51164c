/*
 * Turns view geometry into JSON: addFrames walks a view tree depth first and files each named
 * view's frame under its id, with rectJson and points rounding the numbers.
 */
#include "tools/common/FrameJson.h"

#include <cmath>
#include <cstdint>

namespace nivora::tools {

Json points(double value) {
  // JSON has no NaN or infinity, so these become null.
  if (!std::isfinite(value)) return nullptr;
  const double rounded = std::round(value * 1e4) / 1e4;
  // Below 9e15 a whole double is exact and fits an int64: 12.00004 rounds to 12 and prints as an
  // integer.
  if (rounded == std::trunc(rounded) && std::abs(rounded) < 9e15) {
    return static_cast<std::int64_t>(rounded);
  }
  return rounded;
}

Json rectJson(const platform::CGRect& r) {
  return Json{{"x", points(r.x)},
              {"y", points(r.y)},
              {"width", points(r.width)},
              {"height", points(r.height)}};
}

void addFrames(platform::UIView& view,
               const std::function<std::optional<std::string>(const platform::UIView&)>& idOf,
               Json& frames) {
  if (auto id = idOf(view)) frames[*id] = rectJson(view.convertTo(view.bounds(), nullptr));
  for (const auto& sub : view.subviews()) addFrames(*sub, idOf, frames);
}

}  // namespace nivora::tools

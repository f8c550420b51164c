#pragma once
// How the toolkit hosts print geometry: points as JSON numbers (whole numbers without a fraction,
// others to four decimals, since layout puts edges on the pixel grid and thirds would otherwise
// print with sixteen digits) and view frames in window coordinates.

#include <functional>
#include <optional>
#include <string>

#include "platform/foundation/Json.h"
#include "platform/uikit/UIView.h"

namespace nivora::tools {

using Json = platform::json::Json;

Json points(double value);
Json rectJson(const platform::CGRect& rect);

// The frames of the views `idOf` names (none: left out), a view before its subviews, subviews in
// order, in window coordinates.
void addFrames(platform::UIView& view,
               const std::function<std::optional<std::string>(const platform::UIView&)>& idOf,
               Json& frames);

}  // namespace nivora::tools

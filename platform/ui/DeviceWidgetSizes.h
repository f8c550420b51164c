#pragma once
// Home-screen widget sizes, in points, of the devices the widget host draws for (their table is
// platform/foundation/DeviceCatalogue.h).

#include <optional>
#include <string_view>

#include "platform/ui/Environment.h"
#include "platform/ui/Geometry.h"

namespace platform::ui {

// The family's size on the named device; none for an unknown device, one without widget sizes,
// or a family other than small and medium.
std::optional<Size> widgetSize(std::string_view device, WidgetFamily family);

}  // namespace platform::ui

#pragma once
// The sizes a home-screen widget can be placed in: the view layer's families, named as the
// platform names them ("systemSmall", "systemMedium", ...).

#include <optional>
#include <string_view>

#include "platform/ui/Environment.h"

namespace platform {

using ui::WidgetFamily;
using ui::widgetFamilyName;

// The family of that name, or none for a name the platform does not know.
std::optional<WidgetFamily> widgetFamilyNamed(std::string_view name);

}  // namespace platform

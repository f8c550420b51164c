#pragma once
// The sizes a home-screen widget can be placed in. Only the two system sizes the programs offer.

#include <optional>
#include <string_view>

namespace platform {

enum class WidgetFamily { systemSmall, systemMedium };

std::string_view widgetFamilyName(WidgetFamily family);
std::optional<WidgetFamily> widgetFamilyNamed(std::string_view name);

}  // namespace platform

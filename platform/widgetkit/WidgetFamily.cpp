#include "platform/widgetkit/WidgetFamily.h"

namespace platform {

std::optional<WidgetFamily> widgetFamilyNamed(std::string_view name) {
  for (WidgetFamily family :
       {WidgetFamily::systemSmall, WidgetFamily::systemMedium, WidgetFamily::systemLarge,
        WidgetFamily::systemExtraLarge, WidgetFamily::accessoryCircular,
        WidgetFamily::accessoryRectangular, WidgetFamily::accessoryInline})
    if (widgetFamilyName(family) == name) return family;
  return std::nullopt;
}

}  // namespace platform

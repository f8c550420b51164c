#include "platform/widgetkit/WidgetFamily.h"

namespace platform {

std::string_view widgetFamilyName(WidgetFamily family) {
  switch (family) {
    case WidgetFamily::systemSmall:
      return "systemSmall";
    case WidgetFamily::systemMedium:
      return "systemMedium";
  }
  return "systemSmall";
}

std::optional<WidgetFamily> widgetFamilyNamed(std::string_view name) {
  for (WidgetFamily family : {WidgetFamily::systemSmall, WidgetFamily::systemMedium})
    if (widgetFamilyName(family) == name) return family;
  return std::nullopt;
}

}  // namespace platform

#include "platform/ui/DeviceWidgetSizes.h"

#include "platform/foundation/DeviceCatalogue.h"

namespace platform::ui {

std::optional<Size> widgetSize(std::string_view device, WidgetFamily family) {
  const DeviceProfile* profile = deviceNamed(device, DeviceSet::widgets);
  if (profile == nullptr) return std::nullopt;
  const auto size = [](PointSize points) { return Size{points.width, points.height}; };
  if (family == WidgetFamily::systemSmall) return size(profile->widgets->small);
  if (family == WidgetFamily::systemMedium) return size(profile->widgets->medium);
  return std::nullopt;
}

}  // namespace platform::ui

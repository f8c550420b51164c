#include "platform/foundation/DeviceOptions.h"

#include "platform/foundation/TimeZone.h"

namespace platform {

Expected<DeviceSettings> applyDeviceOptions(const DeviceOptions& options, DeviceSettings base) {
  if (options.now) {
    const std::optional<Date> now = parseISO8601(*options.now);
    if (!now) return Error{"--now: not an ISO-8601 instant: " + *options.now};
    base.clock = std::make_shared<SystemClock>(*now);
  }
  if (options.timeZone) {
    if (!TimeZone::named(*options.timeZone))
      return Error{"--time-zone: unknown time zone: " + *options.timeZone};
    base.timeZoneIdentifier = *options.timeZone;
  }
  if (options.locale) {
    if (options.locale->empty()) return Error{"--locale: empty locale identifier"};
    base.localeIdentifier = *options.locale;
  }
  return base;
}

}  // namespace platform

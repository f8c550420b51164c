#include "platform/foundation/DeviceOptions.h"

#include <CLI/CLI.hpp>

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

void addDeviceOptions(CLI::App& app, DeviceOptions& options) {
  app.add_option("--now", options.now, "the clock's instant (ISO-8601)");
  app.add_option("--time-zone", options.timeZone, "the device's time zone (IANA id)");
  app.add_option("--locale", options.locale, "the device's locale, such as en_GB");
}

void refuseEmptyNumbers(CLI::App& app) {
  // No description: the help text stays as it is.
  const CLI::Validator notEmpty(
      [](const std::string& value) {
        return value.empty() ? std::string("an empty value is not a number") : std::string();
      },
      "");
  for (CLI::Option* option : app.get_options()) {
    const std::string type = option->get_type_name();
    if (option->get_expected_max() > 0 && (type == "INT" || type == "UINT" || type == "FLOAT"))
      option->check(notEmpty);
  }
  for (CLI::App* subcommand : app.get_subcommands({})) refuseEmptyNumbers(*subcommand);
}

}  // namespace platform

#pragma once
// The device options every host command takes: --now <ISO-8601 instant>, --time-zone <IANA id>,
// --locale <identifier>. Unset options keep the device from the environment.

#include <optional>
#include <string>

#include "platform/foundation/Device.h"
#include "platform/foundation/Expected.h"

namespace platform {

struct DeviceOptions {
  std::optional<std::string> now;
  std::optional<std::string> timeZone;
  std::optional<std::string> locale;
};

// The device the options describe on top of `base`, or why they are malformed (an instant that is
// not ISO-8601, an unknown time zone, an empty locale).
Expected<DeviceSettings> applyDeviceOptions(const DeviceOptions& options, DeviceSettings base);
// Programs declare the options with CommandLine::Command::deviceOptions.

}  // namespace platform

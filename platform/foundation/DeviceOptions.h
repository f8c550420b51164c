#pragma once
// The device options every host command takes: --now <ISO-8601 instant>, --time-zone <IANA id>,
// --locale <identifier>. Unset options keep the device from the environment.

#include <optional>
#include <string>

#include "platform/foundation/Device.h"
#include "platform/foundation/Expected.h"

namespace CLI {
class App;
}  // namespace CLI

namespace platform {

struct DeviceOptions {
  std::optional<std::string> now;
  std::optional<std::string> timeZone;
  std::optional<std::string> locale;
};

// The device the options describe on top of `base`, or why they are malformed (an instant that is
// not ISO-8601, an unknown time zone, an empty locale).
Expected<DeviceSettings> applyDeviceOptions(const DeviceOptions& options, DeviceSettings base);

// Declares the three options, with their help, on a command line of the platform's own hosts
// (tools declare theirs through CommandLine::Command::deviceOptions, which calls this).
void addDeviceOptions(CLI::App& app, DeviceOptions& options);

// Makes an empty value of every number option of `app` and its subcommands (`--wait ''`) a
// malformed command line: the parser would otherwise take it as zero or as the default. Called
// once every option is declared, before parsing.
void refuseEmptyNumbers(CLI::App& app);

}  // namespace platform

#pragma once
// The device the programs run on: the clock, the current time zone and the current locale.
// Nothing else in the system reads the wall clock or the process environment for these.
// Hosts set them once from their command-line options (--now, --time-zone, --locale); tests set
// them with Device::Override. All functions are safe to call from any thread.

#include <memory>
#include <string>

#include "platform/foundation/Clock.h"
#include "platform/foundation/Date.h"

namespace platform {

struct DeviceSettings {
  // The one clock of wall time, deadlines and the run loop (Clock.h).
  std::shared_ptr<const Clock> clock;
  std::string timeZoneIdentifier;  // IANA id, e.g. "Europe/Paris"
  std::string localeIdentifier;    // e.g. "en_GB"

  // The real clock, TZ (else the host's zone) and LC_ALL / LC_MESSAGES / LANG (else "en_US_POSIX").
  static DeviceSettings fromEnvironment();
};

class Device {
 public:
  // The clock's wall time.
  static Date now();
  static std::shared_ptr<const Clock> clock();
  static std::string timeZoneIdentifier();
  static std::string localeIdentifier();

  // Replaces the whole device; hosts call it once before serving a request.
  static void configure(DeviceSettings settings);
  static DeviceSettings current();

  // Sets the device for the lifetime of the object and restores the previous one after.
  class Override {
   public:
    explicit Override(DeviceSettings settings);
    // The system clock with its wall time fixed at `now`.
    Override(Date now, std::string timeZone, std::string locale);
    // Only the clock; the time zone and the locale stay.
    explicit Override(std::shared_ptr<const Clock> clock);
    ~Override();
    Override(const Override&) = delete;
    Override& operator=(const Override&) = delete;

   private:
    DeviceSettings previous_;
  };
};

// The POSIX locale name of the environment reduced to a locale identifier: "de_DE.UTF-8" gives
// "de_DE", "sr_RS@latin" gives "sr_RS", "C" and "POSIX" give "en_US_POSIX".
std::string localeIdentifierFromPosix(const std::string& posixName);

}  // namespace platform

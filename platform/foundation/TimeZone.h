#pragma once
// A geopolitical time zone (IANA database, via ICU): its identifier and its offset from UTC at
// any instant. Values are immutable and cheap to copy; every method is safe from any thread.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Date.h"

namespace platform {

class TimeZone {
 public:
  // The zone with that identifier ("Europe/Berlin", "UTC", "GMT+3" normalised to "GMT+03:00");
  // none for an identifier the zone database does not know (also "" and "Etc/Unknown").
  static std::optional<TimeZone> named(std::string_view ianaId);

  // Coordinated Universal Time, identifier "UTC".
  static TimeZone utc();

  // The device's zone (Device::timeZoneIdentifier()); UTC when the device names an unknown zone.
  static TimeZone current();

  const std::string& identifier() const { return identifier_; }

  // Total offset from UTC (standard offset plus daylight saving) in effect at that instant, in
  // seconds; 0 for an instant that is not finite.
  int secondsFromGMT(Date date) const;

  // Same identifier.
  bool operator==(const TimeZone& other) const { return identifier_ == other.identifier_; }

 private:
  struct Impl;  // the ICU zone
  TimeZone(std::string identifier, std::shared_ptr<const Impl> impl);

  std::string identifier_;
  std::shared_ptr<const Impl> impl_;
};

}  // namespace platform

#pragma once
// A geopolitical time zone: its identifier and its offset from UTC at any instant. Every offset
// and transition comes from the operating system's zone database (/usr/share/zoneinfo, the IANA
// tz data, kept current by the system's package), never from rules built into a library; after
// the zone's last listed transition its file's annual rule applies, in any year. Values are
// immutable and cheap to copy; every method is safe from any thread.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Date.h"

namespace platform {

class TimeZone {
 public:
  // The zone with that identifier: a name of the zone database ("Europe/Berlin", "UTC", links
  // such as "US/Eastern"), an offset from GMT ("GMT+3", normalised to "GMT+03:00"; "GMT+00:00"
  // to "GMT"), or an older alias the locale data still maps to one of the database's zones
  // ("PST"). None for any other identifier (also "", "Etc/Unknown" and "localtime"). Lookups are
  // cached: cheap enough to make per entry.
  static std::optional<TimeZone> named(std::string_view ianaId);

  // Coordinated Universal Time, identifier "UTC".
  static TimeZone utc();

  // The device's zone (Device::timeZoneIdentifier()); UTC when the device names an unknown zone.
  static TimeZone current();

  const std::string& identifier() const { return identifier_; }

  // Total offset from UTC (standard offset plus daylight saving) in effect at that instant, in
  // seconds; 0 for an instant that is not finite. Instants beyond about 126 000 years from 1970
  // take the offset at that bound.
  int secondsFromGMT(Date date) const;

  // The part of secondsFromGMT(date) that is daylight saving time, as clocks are named: 0 in
  // standard time. Where the database counts winter time as a negative saving (Europe/Dublin),
  // summer time is the saving here, as people call it.
  int daylightSavingSeconds(Date date) const;

  // The Unix time (whole seconds) at which local clocks show the wall time `wallSeconds`, counted
  // in seconds from 1970-01-01 00:00:00 local wall time. A wall time skipped by a transition gives
  // the first instant after the gap (the transition); one repeated gives its first occurrence.
  int64_t unixSecondsOfWallTime(int64_t wallSeconds) const;

  // Same identifier.
  bool operator==(const TimeZone& other) const { return identifier_ == other.identifier_; }

 private:
  struct Impl;  // the zone's rules
  TimeZone(std::string identifier, std::shared_ptr<const Impl> impl);

  std::string identifier_;
  std::shared_ptr<const Impl> impl_;
};

}  // namespace platform

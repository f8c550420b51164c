#pragma once
// The Gregorian calendar in one time zone: local days, wall times and calendar-day arithmetic,
// with the zone's offsets from the OS zone database (TimeZone). As on the platform, dates before
// 15 October 1582 are Julian. Immutable and cheap to copy; every method is safe from any thread.
//
// Wall times that do not exist or exist twice are resolved the same way everywhere, as the
// platform does with its `nextTime` matching, `first` repeated-time and `forward` direction:
// - a wall time inside a daylight-saving gap gives the first instant after the gap (02:30 on a
//   day whose clocks jump from 02:00 to 03:00 gives 03:00);
// - a wall time repeated by a daylight-saving overlap gives its first occurrence.
//
// Instants are supported within about 120 000 years of 1970 and years within +/-120 000
// (astronomical numbering, 0 = 1 BC). Operations that return an optional give none for anything
// outside that range, for instants that are not finite, and for invalid fields.

#include <cstdint>
#include <optional>
#include <utility>

#include "platform/foundation/Date.h"
#include "platform/foundation/TimeZone.h"

namespace platform {

// Local calendar fields of an instant.
struct DateComponents {
  int year = 0;
  int month = 0;          // 1 = January
  int day = 0;            // 1...31
  int hour = 0;           // 0...23
  int minute = 0;         // 0...59
  int second = 0;         // 0...59
  int weekday = 0;        // 1 = Sunday ... 7 = Saturday
  double nanosecond = 0;  // the fraction of the second, in nanoseconds

  bool operator==(const DateComponents&) const = default;
};

// A local time of day to search for. Components left unset are free, except those smaller than
// every set one, which are 0: {hour 0, minute 1} means 00:01:00, {minute 30} means every hh:30:00.
struct TimeMatch {
  std::optional<int> hour;
  std::optional<int> minute;
  std::optional<int> second;
};

class Calendar {
 public:
  static Calendar gregorian(TimeZone zone);
  // Gregorian in the device's zone (TimeZone::current()).
  static Calendar current();

  const TimeZone& timeZone() const { return zone_; }

  // The first instant of the local day containing `date`: local midnight, or the first instant
  // after the gap when midnight is skipped (01:00 on such a day). The instant itself when it is
  // out of range or not finite.
  Date startOfDay(Date date) const;

  // `days` calendar days later (earlier when negative) at the same local wall time, so not
  // always a multiple of 24 hours; a day the zone skips whole still counts as a day. The fraction
  // of the second is kept; 0 days gives `date` itself. None when the result is out of range.
  std::optional<Date> addingDays(int64_t days, Date date) const;

  // That wall time on the local day of `ofDay`. None for fields out of range (hour 0...23,
  // minute and second 0...59).
  std::optional<Date> settingTime(int hour, int minute, int second, Date ofDay) const;

  // The first instant strictly after `after` whose local time matches: a matching wall time that
  // is skipped gives the instant the gap ends; a repeated one matches only at its first
  // occurrence. None when no component is set, a set one is out of range, or no such instant is
  // in range.
  std::optional<Date> nextDate(Date after, TimeMatch match) const;

  // Whole calendar days from `from` to `to`: the largest n with addingDays(n, from) <= to (the
  // smallest with addingDays(n, from) >= to when `to` is earlier, then negative). Day starts
  // around a daylight-saving change are one day apart; but from a day that begins at 01:00
  // because midnight was skipped, the next midnight is 23 hours and no whole day away. None when
  // either instant is out of range.
  std::optional<int64_t> dayDifference(Date from, Date to) const;

  // How many local dates `to`'s date lies after `from`'s (negative before), times of day
  // ignored: day starts are always a whole number of days apart. None as dayDifference.
  std::optional<int64_t> localDayDifference(Date from, Date to) const;

  // Local fields of the instant; all zero when it is out of range or not finite.
  DateComponents components(Date date) const;

  // 1 = Sunday ... 7 = Saturday; 0 when the instant is out of range or not finite.
  int weekday(Date date) const;

  // The instant of that local wall time. None for a month outside 1...12, a day outside the
  // month, a time field out of range as for settingTime, or a year out of range. A day skipped
  // whole by its zone gives the first instant after it.
  std::optional<Date> date(int year, int month, int day, int hour = 0, int minute = 0,
                           int second = 0) const;

 private:
  explicit Calendar(TimeZone zone) : zone_(std::move(zone)) {}

  TimeZone zone_;
};

}  // namespace platform

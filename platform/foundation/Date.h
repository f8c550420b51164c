#pragma once
// An instant: seconds (with fraction) since the reference instant 2001-01-01 00:00:00 UTC, the
// form every stored JSON record and property-list date uses.

#include <compare>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

struct Date {
  double secondsSinceReferenceDate = 0;

  static constexpr double kReferenceToUnixEpoch = 978307200.0;  // 2001-01-01 in Unix seconds

  static Date fromUnix(double unixSeconds) { return {unixSeconds - kReferenceToUnixEpoch}; }
  double unixSeconds() const { return secondsSinceReferenceDate + kReferenceToUnixEpoch; }

  Date addingSeconds(double seconds) const { return {secondsSinceReferenceDate + seconds}; }
  double secondsSince(Date other) const {
    return secondsSinceReferenceDate - other.secondsSinceReferenceDate;
  }

  auto operator<=>(const Date&) const = default;
  bool operator==(const Date&) const = default;
};

// ISO-8601 UTC text: "2024-05-10T21:00:00Z", with a fraction of up to milliseconds (trailing
// zeros dropped) only when the instant has one at that precision. Empty for an instant outside
// the years 0000-9999 or not finite.
std::string toISO8601(Date date);

// Reads "YYYY-MM-DDTHH:MM:SS[.fraction](Z|+HH:MM|-HH:MM|+HHMM)" (a space may stand for "T");
// none for anything else, including out-of-range fields such as month 13 or hour 24.
std::optional<Date> parseISO8601(std::string_view text);

}  // namespace platform

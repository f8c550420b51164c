#include "platform/foundation/Calendar.h"

#include <cmath>
#include <vector>

#include "platform/foundation/internal/CivilDays.h"

namespace platform {
namespace {

constexpr int64_t kDay = 86400;
constexpr int64_t kMaxAbsUnixSeconds = 4'000'000'000'000;  // about 126 000 years from 1970
constexpr int kMaxAbsYear = 120000;
// More days than the whole range holds.
constexpr int64_t kMaxAbsDays = 50'000'000;
// A matching wall time exists at the latest the day after a skipped day.
constexpr int kDaysToSearch = 8;

// The calendar works on whole Unix seconds and carries the fraction of the second separately,
// so that results stay exact.
struct Instant {
  int64_t unixSeconds;
  double fraction;  // 0 <= fraction < 1 second
};

std::optional<Instant> toInstant(Date date) {
  const double seconds = date.secondsSinceReferenceDate;
  if (!std::isfinite(seconds)) return std::nullopt;
  const double whole = std::floor(seconds);
  const double unixSeconds = whole + Date::kReferenceToUnixEpoch;
  if (std::fabs(unixSeconds) > static_cast<double>(kMaxAbsUnixSeconds)) return std::nullopt;
  return Instant{static_cast<int64_t>(unixSeconds), seconds - whole};
}

Date fromUnixSeconds(int64_t unixSeconds) {
  return Date::fromUnix(static_cast<double>(unixSeconds));
}

bool validTime(int hour, int minute, int second) {
  return hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 && second >= 0 && second <= 59;
}

// Local dates are counted in days since 1970-01-01 (Gregorian), Julian before the switch.
foundation_internal::YearMonthDay dateOfDay(int64_t day) {
  return day >= foundation_internal::kFirstGregorianDay ? foundation_internal::gregorianDate(day)
                                                        : foundation_internal::julianDate(day);
}

int64_t dayOfDate(int64_t year, int month, int day) {
  const bool gregorian =
      year > 1582 || (year == 1582 && (month > 10 || (month == 10 && day >= 15)));
  return gregorian ? foundation_internal::gregorianDays(year, month, day)
                   : foundation_internal::julianDays(year, month, day);
}

int daysInMonth(int64_t year, int month) {
  if (year > 1582 || (year == 1582 && month >= 10))
    return foundation_internal::daysInGregorianMonth(year, month);
  if (month == 2) return foundation_internal::floorMod(year, 4) == 0 ? 29 : 28;
  return foundation_internal::daysInGregorianMonth(1, month);
}

struct LocalTime {
  int64_t day;  // the local date
  int64_t secondOfDay;
};

LocalTime localTime(const TimeZone& zone, int64_t unixSeconds) {
  const int64_t wall = unixSeconds + zone.secondsFromGMT(fromUnixSeconds(unixSeconds));
  return {foundation_internal::floorDiv(wall, kDay), foundation_internal::floorMod(wall, kDay)};
}

// The instant of a wall time on a local date (gaps and overlaps resolved by the zone); none out
// of range.
std::optional<int64_t> instantOf(const TimeZone& zone, int64_t day, int64_t secondOfDay) {
  if (day < -kMaxAbsUnixSeconds / kDay - 2 || day > kMaxAbsUnixSeconds / kDay + 2) {
    return std::nullopt;
  }
  const int64_t unixSeconds = zone.unixSecondsOfWallTime(day * kDay + secondOfDay);
  if (unixSeconds < -kMaxAbsUnixSeconds || unixSeconds > kMaxAbsUnixSeconds) return std::nullopt;
  return unixSeconds;
}

std::vector<int> range(int first, int last) {
  std::vector<int> values;
  for (int v = first; v <= last; ++v) values.push_back(v);
  return values;
}

}  // namespace

Calendar Calendar::gregorian(TimeZone zone) { return Calendar(std::move(zone)); }

Calendar Calendar::current() { return gregorian(TimeZone::current()); }

Date Calendar::startOfDay(Date date) const {
  const auto instant = toInstant(date);
  if (!instant) return date;
  const auto start = instantOf(zone_, localTime(zone_, instant->unixSeconds).day, 0);
  return start ? fromUnixSeconds(*start) : date;
}

std::optional<Date> Calendar::addingDays(int64_t days, Date date) const {
  const auto instant = toInstant(date);
  if (!instant || days < -kMaxAbsDays || days > kMaxAbsDays) return std::nullopt;
  if (days == 0) return date;  // not even a repeated wall time moves
  // By calendar date rather than by 24-hour steps, so that a day the zone skips still counts.
  const LocalTime local = localTime(zone_, instant->unixSeconds);
  const auto result = instantOf(zone_, local.day + days, local.secondOfDay);
  if (!result) return std::nullopt;
  return fromUnixSeconds(*result).addingSeconds(instant->fraction);
}

std::optional<Date> Calendar::settingTime(int hour, int minute, int second, Date ofDay) const {
  if (!validTime(hour, minute, second)) return std::nullopt;
  const auto instant = toInstant(ofDay);
  if (!instant) return std::nullopt;
  const auto result = instantOf(zone_, localTime(zone_, instant->unixSeconds).day,
                                hour * 3600 + minute * 60 + second);
  if (!result) return std::nullopt;
  return fromUnixSeconds(*result);
}

std::optional<Date> Calendar::nextDate(Date after, TimeMatch match) const {
  if (!match.hour && !match.minute && !match.second) return std::nullopt;
  if (!validTime(match.hour.value_or(0), match.minute.value_or(0), match.second.value_or(0))) {
    return std::nullopt;
  }
  // Candidate times of day in increasing order; unset components below every set one are 0.
  const std::vector<int> hours = match.hour ? std::vector<int>{*match.hour} : range(0, 23);
  const std::vector<int> minutes = match.minute
                                       ? std::vector<int>{*match.minute}
                                       : (match.second ? range(0, 59) : std::vector<int>{0});
  const int second = match.second.value_or(0);
  std::vector<int64_t> times;  // seconds of the day
  for (int h : hours) {
    for (int m : minutes) times.push_back(h * 3600 + m * 60 + second);
  }

  const auto instant = toInstant(after);
  if (!instant) return std::nullopt;
  const int64_t day = localTime(zone_, instant->unixSeconds).day;

  // Within a day, and from one day to the next, later wall times never give earlier instants
  // (a gap maps to its end, an overlap to its first occurrence), so the first match is found by
  // skipping whole days and then bisecting the day's candidates. The search starts a day early
  // for the case where `after` lies in an overlap that reaches back over midnight.
  for (int offset = -1; offset <= kDaysToSearch; ++offset) {
    auto candidate = [&](size_t i) { return instantOf(zone_, day + offset, times[i]); };
    const auto last = candidate(times.size() - 1);
    if (!last) return std::nullopt;
    if (fromUnixSeconds(*last) <= after) continue;
    size_t low = 0;
    size_t high = times.size() - 1;  // candidate(high) is after `after`
    while (low < high) {
      const size_t mid = low + (high - low) / 2;
      const auto value = candidate(mid);
      if (!value) return std::nullopt;
      if (fromUnixSeconds(*value) > after) {
        high = mid;
      } else {
        low = mid + 1;
      }
    }
    const auto found = candidate(low);
    if (!found) return std::nullopt;
    return fromUnixSeconds(*found);
  }
  return std::nullopt;
}

std::optional<int64_t> Calendar::dayDifference(Date from, Date to) const {
  const auto days = localDayDifference(from, to);
  if (!days || *days == 0) return days;
  // The dates are `days` apart; one fewer whole day when `to` is earlier in its day than `from`
  // is in its own (later in its day when counting backwards).
  const auto shifted = addingDays(*days, from);
  if (!shifted) return std::nullopt;
  if (*days > 0 && *shifted > to) return *days - 1;
  if (*days < 0 && *shifted < to) return *days + 1;
  return days;
}

std::optional<int64_t> Calendar::localDayDifference(Date from, Date to) const {
  const auto start = toInstant(from);
  const auto end = toInstant(to);
  if (!start || !end) return std::nullopt;
  return localTime(zone_, end->unixSeconds).day - localTime(zone_, start->unixSeconds).day;
}

DateComponents Calendar::components(Date date) const {
  const auto instant = toInstant(date);
  if (!instant) return {};
  const LocalTime local = localTime(zone_, instant->unixSeconds);
  const foundation_internal::YearMonthDay ymd = dateOfDay(local.day);
  DateComponents out;
  out.year = static_cast<int>(ymd.year);
  out.month = ymd.month;
  out.day = ymd.day;
  out.hour = static_cast<int>(local.secondOfDay / 3600);
  out.minute = static_cast<int>(local.secondOfDay / 60 % 60);
  out.second = static_cast<int>(local.secondOfDay % 60);
  out.weekday = foundation_internal::weekdayOfDays(local.day) + 1;
  out.nanosecond = instant->fraction * 1e9;
  return out;
}

int Calendar::weekday(Date date) const { return components(date).weekday; }

std::optional<Date> Calendar::date(int year, int month, int day, int hour, int minute,
                                   int second) const {
  if (year < -kMaxAbsYear || year > kMaxAbsYear || month < 1 || month > 12 || day < 1 ||
      day > daysInMonth(year, month) || !validTime(hour, minute, second)) {
    return std::nullopt;
  }
  const auto result =
      instantOf(zone_, dayOfDate(year, month, day), hour * 3600 + minute * 60 + second);
  if (!result) return std::nullopt;
  return fromUnixSeconds(*result);
}

}  // namespace platform

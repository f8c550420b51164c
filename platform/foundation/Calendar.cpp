#include "platform/foundation/Calendar.h"

#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <cmath>
#include <limits>
#include <mutex>
#include <vector>

namespace platform {
namespace {

// Kept well inside ICU's own limits (about +/-140 000 years for fields), beyond which its
// arithmetic silently clamps or wraps.
constexpr double kMaxAbsUnixSeconds = 4e12;
constexpr int kMaxAbsYear = 120000;
// More days than the whole range holds; keeps ICU's day field arithmetic within 32 bits.
constexpr int64_t kMaxAbsDays = 50'000'000;
// A matching wall time exists at the latest the day after a skipped day.
constexpr int kDaysToSearch = 8;

bool inRange(double unixMillis) {
  return std::isfinite(unixMillis) && std::fabs(unixMillis) <= kMaxAbsUnixSeconds * 1000.0;
}

// ICU works on whole milliseconds since 1970 as doubles; the calendar works on whole seconds and
// carries the fraction of the second separately, so that results stay exact.
struct Instant {
  double unixMillis;  // whole seconds, in milliseconds
  double fraction;    // 0 <= fraction < 1 second
};

std::optional<Instant> toInstant(Date date) {
  const double seconds = date.secondsSinceReferenceDate;
  if (!std::isfinite(seconds)) return std::nullopt;
  const double whole = std::floor(seconds);
  const double unixMillis = (whole + Date::kReferenceToUnixEpoch) * 1000.0;
  if (!inRange(unixMillis)) return std::nullopt;
  return Instant{unixMillis, seconds - whole};
}

Date fromUnixMillis(double unixMillis) { return Date::fromUnix(unixMillis / 1000.0); }

bool validTime(int hour, int minute, int second) {
  return hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 && second >= 0 && second <= 59;
}

struct LocalTime {
  int year;
  int month;  // 1-based
  int day;
  int hour;
  int minute;
  int second;
  int32_t julianDay;  // of the local date
};

std::optional<LocalTime> localTime(icu::Calendar& calendar, double unixMillis) {
  UErrorCode status = U_ZERO_ERROR;
  calendar.setTime(unixMillis, status);
  const LocalTime local{
      calendar.get(UCAL_EXTENDED_YEAR, status), calendar.get(UCAL_MONTH, status) + 1,
      calendar.get(UCAL_DATE, status),          calendar.get(UCAL_HOUR_OF_DAY, status),
      calendar.get(UCAL_MINUTE, status),        calendar.get(UCAL_SECOND, status),
      calendar.get(UCAL_JULIAN_DAY, status)};
  if (U_FAILURE(status)) return std::nullopt;
  return local;
}

// The instant of a local wall time. Day and month may overflow (day 0, day 32): they roll over.
std::optional<double> wallTimeToUnixMillis(icu::Calendar& calendar, int year, int month, int day,
                                           int hour, int minute, int second) {
  UErrorCode status = U_ZERO_ERROR;
  calendar.clear();
  calendar.set(UCAL_EXTENDED_YEAR, year);
  calendar.set(UCAL_MONTH, month - 1);
  calendar.set(UCAL_DATE, day);
  calendar.set(UCAL_HOUR_OF_DAY, hour);
  calendar.set(UCAL_MINUTE, minute);
  calendar.set(UCAL_SECOND, second);
  calendar.set(UCAL_MILLISECOND, 0);
  const double unixMillis = calendar.getTime(status);
  if (U_FAILURE(status) || !inRange(unixMillis)) return std::nullopt;
  return unixMillis;
}

std::vector<int> range(int first, int last) {
  std::vector<int> values;
  for (int v = first; v <= last; ++v) values.push_back(v);
  return values;
}

}  // namespace

struct Calendar::Impl {
  mutable std::mutex mutex;
  std::unique_ptr<icu::Calendar> prototype;  // null when ICU could not make the calendar

  // A private copy for one operation: ICU calendars change state on every query.
  std::unique_ptr<icu::Calendar> make() const {
    std::lock_guard lock(mutex);
    return std::unique_ptr<icu::Calendar>(prototype ? prototype->clone() : nullptr);
  }
};

Calendar::Calendar(TimeZone zone, std::shared_ptr<const Impl> impl)
    : zone_(std::move(zone)), impl_(std::move(impl)) {}

Calendar Calendar::gregorian(TimeZone zone) {
  auto impl = std::make_shared<Impl>();
  UErrorCode status = U_ZERO_ERROR;
  auto* icuZone = icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(zone.identifier()));
  auto calendar = std::make_unique<icu::GregorianCalendar>(icuZone, icu::Locale::getRoot(), status);
  if (U_SUCCESS(status)) {
    // ICU's defaults are `last` for both; the platform's policies are these two.
    calendar->setRepeatedWallTimeOption(UCAL_WALLTIME_FIRST);
    calendar->setSkippedWallTimeOption(UCAL_WALLTIME_NEXT_VALID);
    calendar->setLenient(true);  // the wall-time options only apply to a lenient calendar
    impl->prototype = std::move(calendar);
  }
  return Calendar(std::move(zone), std::move(impl));
}

Calendar Calendar::current() { return gregorian(TimeZone::current()); }

Date Calendar::startOfDay(Date date) const {
  const auto instant = toInstant(date);
  const auto calendar = impl_->make();
  if (!instant || !calendar) return date;
  const auto day = localTime(*calendar, instant->unixMillis);
  if (!day) return date;
  const auto start = wallTimeToUnixMillis(*calendar, day->year, day->month, day->day, 0, 0, 0);
  return start ? fromUnixMillis(*start) : date;
}

std::optional<Date> Calendar::addingDays(int64_t days, Date date) const {
  const auto instant = toInstant(date);
  const auto calendar = impl_->make();
  if (!instant || !calendar || days < -kMaxAbsDays || days > kMaxAbsDays) return std::nullopt;
  if (days == 0) return date;  // not even a repeated wall time moves
  const auto local = localTime(*calendar, instant->unixMillis);
  if (!local) return std::nullopt;
  // By calendar date rather than by 24-hour steps: ICU's own add() steps over days that a zone
  // skips (Apia, 30 December 2011) as if they had happened.
  const auto result = wallTimeToUnixMillis(*calendar, local->year, local->month,
                                           local->day + static_cast<int>(days), local->hour,
                                           local->minute, local->second);
  if (!result) return std::nullopt;
  return fromUnixMillis(*result).addingSeconds(instant->fraction);
}

std::optional<Date> Calendar::settingTime(int hour, int minute, int second, Date ofDay) const {
  if (!validTime(hour, minute, second)) return std::nullopt;
  const auto instant = toInstant(ofDay);
  const auto calendar = impl_->make();
  if (!instant || !calendar) return std::nullopt;
  const auto day = localTime(*calendar, instant->unixMillis);
  if (!day) return std::nullopt;
  const auto result =
      wallTimeToUnixMillis(*calendar, day->year, day->month, day->day, hour, minute, second);
  if (!result) return std::nullopt;
  return fromUnixMillis(*result);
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
  std::vector<std::pair<int, int>> times;  // (hour, minute)
  for (int h : hours) {
    for (int m : minutes) times.emplace_back(h, m);
  }

  const auto instant = toInstant(after);
  const auto calendar = impl_->make();
  if (!instant || !calendar) return std::nullopt;
  const auto day = localTime(*calendar, instant->unixMillis);
  if (!day) return std::nullopt;

  // Within a day, and from one day to the next, later wall times never give earlier instants
  // (a gap maps to its end, an overlap to its first occurrence), so the first match is found by
  // skipping whole days and then bisecting the day's candidates. The search starts a day early
  // for the case where `after` lies in an overlap that reaches back over midnight.
  for (int offset = -1; offset <= kDaysToSearch; ++offset) {
    auto candidate = [&](size_t i) {
      return wallTimeToUnixMillis(*calendar, day->year, day->month, day->day + offset,
                                  times[i].first, times[i].second, second);
    };
    const auto last = candidate(times.size() - 1);
    if (!last) return std::nullopt;
    if (fromUnixMillis(*last) <= after) continue;
    size_t low = 0;
    size_t high = times.size() - 1;  // candidate(high) is after `after`
    while (low < high) {
      const size_t mid = low + (high - low) / 2;
      const auto value = candidate(mid);
      if (!value) return std::nullopt;
      if (fromUnixMillis(*value) > after) {
        high = mid;
      } else {
        low = mid + 1;
      }
    }
    const auto found = candidate(low);
    if (!found) return std::nullopt;
    return fromUnixMillis(*found);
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
  const auto calendar = impl_->make();
  if (!start || !end || !calendar) return std::nullopt;
  const auto first = localTime(*calendar, start->unixMillis);
  const auto last = localTime(*calendar, end->unixMillis);
  if (!first || !last) return std::nullopt;
  return int64_t{last->julianDay} - first->julianDay;
}

DateComponents Calendar::components(Date date) const {
  const auto instant = toInstant(date);
  const auto calendar = impl_->make();
  if (!instant || !calendar) return {};
  UErrorCode status = U_ZERO_ERROR;
  calendar->setTime(instant->unixMillis, status);
  DateComponents out;
  out.year = calendar->get(UCAL_EXTENDED_YEAR, status);
  out.month = calendar->get(UCAL_MONTH, status) + 1;
  out.day = calendar->get(UCAL_DATE, status);
  out.hour = calendar->get(UCAL_HOUR_OF_DAY, status);
  out.minute = calendar->get(UCAL_MINUTE, status);
  out.second = calendar->get(UCAL_SECOND, status);
  out.weekday = calendar->get(UCAL_DAY_OF_WEEK, status);
  out.nanosecond = instant->fraction * 1e9;
  if (U_FAILURE(status)) return {};
  return out;
}

int Calendar::weekday(Date date) const { return components(date).weekday; }

std::optional<Date> Calendar::date(int year, int month, int day, int hour, int minute,
                                   int second) const {
  if (year < -kMaxAbsYear || year > kMaxAbsYear || month < 1 || month > 12 || day < 1 ||
      !validTime(hour, minute, second)) {
    return std::nullopt;
  }
  const auto calendar = impl_->make();
  if (!calendar) return std::nullopt;
  UErrorCode status = U_ZERO_ERROR;
  calendar->clear();
  calendar->set(UCAL_EXTENDED_YEAR, year);
  calendar->set(UCAL_MONTH, month - 1);
  calendar->set(UCAL_DATE, 1);
  const int32_t daysInMonth = calendar->getActualMaximum(UCAL_DATE, status);
  if (U_FAILURE(status) || day > daysInMonth) return std::nullopt;
  const auto result = wallTimeToUnixMillis(*calendar, year, month, day, hour, minute, second);
  if (!result) return std::nullopt;
  return fromUnixMillis(*result);
}

}  // namespace platform

#pragma once
// Day counts of proleptic Gregorian and Julian dates, in 64 bits so that any year the calendar
// supports fits. Days are counted from 1970-01-01 (Gregorian); years are astronomical (0 = 1 BC).

#include <cstdint>

namespace platform::foundation_internal {

struct YearMonthDay {
  int64_t year;
  int month;  // 1...12
  int day;    // 1...31
};

constexpr int64_t floorDiv(int64_t a, int64_t b) {
  return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}
constexpr int64_t floorMod(int64_t a, int64_t b) { return a - floorDiv(a, b) * b; }

// Both calendars are counted from March, so that the leap day ends the counting year.
constexpr int64_t dayOfMarchYear(int month, int day) {
  return (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
}

constexpr int64_t gregorianDays(int64_t year, int month, int day) {
  const int64_t y = month <= 2 ? year - 1 : year;
  const int64_t era = floorDiv(y, 400);
  const int64_t yearOfEra = y - era * 400;
  const int64_t dayOfEra =
      yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfMarchYear(month, day);
  return era * 146097 + dayOfEra - 719468;
}

constexpr YearMonthDay fromMarchYear(int64_t y, int64_t dayOfYear) {
  const int64_t mp = (5 * dayOfYear + 2) / 153;
  const int day = static_cast<int>(dayOfYear - (153 * mp + 2) / 5 + 1);
  const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  return {month <= 2 ? y + 1 : y, month, day};
}

constexpr YearMonthDay gregorianDate(int64_t days) {
  const int64_t z = days + 719468;
  const int64_t era = floorDiv(z, 146097);
  const int64_t dayOfEra = z - era * 146097;
  const int64_t yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  return fromMarchYear(yearOfEra + era * 400, dayOfYear);
}

// The Julian calendar repeats every 4 years (1461 days); 1970-01-01 Gregorian is 1969-12-19
// Julian.
constexpr int64_t julianDays(int64_t year, int month, int day) {
  const int64_t y = month <= 2 ? year - 1 : year;
  const int64_t cycle = floorDiv(y, 4);
  const int64_t yearOfCycle = y - cycle * 4;
  return cycle * 1461 + yearOfCycle * 365 + dayOfMarchYear(month, day) - 719470;
}

constexpr YearMonthDay julianDate(int64_t days) {
  const int64_t z = days + 719470;
  const int64_t cycle = floorDiv(z, 1461);
  const int64_t dayOfCycle = z - cycle * 1461;
  const int64_t yearOfCycle = (dayOfCycle - dayOfCycle / 1460) / 365;
  return fromMarchYear(yearOfCycle + cycle * 4, dayOfCycle - yearOfCycle * 365);
}

constexpr bool gregorianLeap(int64_t year) {
  return floorMod(year, 4) == 0 && (floorMod(year, 100) != 0 || floorMod(year, 400) == 0);
}

constexpr int daysInGregorianMonth(int64_t year, int month) {
  constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && gregorianLeap(year) ? 29 : kDays[month - 1];
}

// 0 = Sunday ... 6 = Saturday; 1970-01-01 was a Thursday.
constexpr int weekdayOfDays(int64_t days) { return static_cast<int>(floorMod(days + 4, 7)); }

// The switch from the Julian to the Gregorian calendar: Thursday 4 October 1582 (Julian) was
// followed by Friday 15 October 1582 (Gregorian).
inline constexpr int64_t kFirstGregorianDay = gregorianDays(1582, 10, 15);

static_assert(gregorianDays(1970, 1, 1) == 0);
static_assert(gregorianDays(2000, 3, 1) == 11017);
static_assert(julianDays(1582, 10, 5) == kFirstGregorianDay);
static_assert(julianDays(1969, 12, 19) == 0);

}  // namespace platform::foundation_internal

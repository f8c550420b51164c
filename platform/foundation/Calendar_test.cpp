#include "platform/foundation/Calendar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/foundation/Device.h"

namespace platform {
namespace {

// Instants are written with their local offset so that each case reads as wall time.
Date at(const char* iso) {
  const auto date = parseISO8601(iso);
  if (!date) ADD_FAILURE() << "bad instant in test: " << iso;
  return date.value_or(Date{std::nan("")});
}

Calendar in(const char* zone) {
  const auto timeZone = TimeZone::named(zone);
  if (!timeZone) ADD_FAILURE() << "unknown zone in test: " << zone;
  return Calendar::gregorian(timeZone.value_or(TimeZone::utc()));
}

std::string text(std::optional<Date> date) { return date ? toISO8601(*date) : "none"; }

TEST(CalendarTest, StartOfDayIsTheFirstInstantOfTheLocalDay) {
  struct Case {
    const char* zone;
    const char* instant;
    const char* expected;
  };
  const Case cases[] = {
      {"Europe/Berlin", "2024-03-31T12:00:00+02:00", "2024-03-31T00:00:00+01:00"},  // gap day
      {"Europe/Berlin", "2024-10-27T23:59:59+01:00", "2024-10-27T00:00:00+02:00"},  // overlap day
      {"America/New_York", "2024-03-10T05:00:00-04:00", "2024-03-10T00:00:00-05:00"},
      // Midnight itself is skipped: the day begins at 01:00.
      {"America/Sao_Paulo", "2018-11-04T12:00:00-02:00", "2018-11-04T01:00:00-02:00"},
      {"America/Sao_Paulo", "2018-11-04T01:00:00-02:00", "2018-11-04T01:00:00-02:00"},
      {"America/Sao_Paulo", "2018-11-03T23:59:59-03:00", "2018-11-03T00:00:00-03:00"},
      {"Asia/Kolkata", "2024-05-10T03:00:00+05:30", "2024-05-10T00:00:00+05:30"},
      {"Asia/Kolkata", "2024-05-09T23:59:59+05:30", "2024-05-09T00:00:00+05:30"},
      {"Australia/Adelaide", "2024-01-15T00:10:00+10:30", "2024-01-15T00:00:00+10:30"},
      {"Pacific/Kiritimati", "2024-05-10T10:00:00Z", "2024-05-11T00:00:00+14:00"},
      {"Pacific/Kiritimati", "2024-05-10T09:59:59Z", "2024-05-10T00:00:00+14:00"},
      // Apia skipped 30 December 2011: 29 December is followed by 31 December.
      {"Pacific/Apia", "2011-12-29T23:59:59-10:00", "2011-12-29T00:00:00-10:00"},
      {"Pacific/Apia", "2011-12-31T12:00:00+14:00", "2011-12-31T00:00:00+14:00"},
      {"UTC", "2024-12-31T23:59:59Z", "2024-12-31T00:00:00Z"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.zone) + " " + c.instant);
    EXPECT_EQ(toISO8601(in(c.zone).startOfDay(at(c.instant))), toISO8601(at(c.expected)));
  }
}

TEST(CalendarTest, StartOfDayOfAnInstantOutOfRangeIsTheInstant) {
  const Calendar calendar = in("Europe/Berlin");
  for (double seconds : {std::numeric_limits<double>::infinity(), 1e300}) {
    EXPECT_EQ(calendar.startOfDay(Date{seconds}).secondsSinceReferenceDate, seconds);
  }
  EXPECT_TRUE(std::isnan(calendar.startOfDay(Date{std::nan("")}).secondsSinceReferenceDate));
}

TEST(CalendarTest, AddingDaysKeepsTheWallTime) {
  struct Case {
    const char* zone;
    const char* from;
    int64_t days;
    const char* expected;
  };
  const Case cases[] = {
      {"Europe/Berlin", "2024-03-30T12:00:00+01:00", 1, "2024-03-31T12:00:00+02:00"},  // 23 h
      {"Europe/Berlin", "2024-10-26T12:00:00+02:00", 1, "2024-10-27T12:00:00+01:00"},  // 25 h
      {"Europe/Berlin", "2024-03-31T00:00:00+01:00", 7, "2024-04-07T00:00:00+02:00"},
      {"Europe/Berlin", "2024-04-01T00:00:00+02:00", -2, "2024-03-30T00:00:00+01:00"},
      // A wall time that does not exist on the target day gives the end of the gap; a repeated
      // one its first occurrence.
      {"Europe/Berlin", "2024-03-30T02:30:00+01:00", 1, "2024-03-31T03:00:00+02:00"},
      {"Europe/Berlin", "2024-10-26T02:30:00+02:00", 1, "2024-10-27T02:30:00+02:00"},
      {"Europe/Berlin", "2024-10-27T02:30:00+01:00", 0, "2024-10-27T02:30:00+01:00"},
      {"Europe/Berlin", "2024-10-27T02:30:00+01:00", 1, "2024-10-28T02:30:00+01:00"},
      {"America/New_York", "2024-03-09T00:00:00-05:00", 7, "2024-03-16T00:00:00-04:00"},
      {"America/New_York", "2024-11-02T18:00:00-04:00", 1, "2024-11-03T18:00:00-05:00"},
      {"America/Sao_Paulo", "2018-11-03T00:00:00-03:00", 1, "2018-11-04T01:00:00-02:00"},
      {"Australia/Adelaide", "2024-04-06T12:00:00+10:30", 1, "2024-04-07T12:00:00+09:30"},
      // The skipped day counts: the 29th plus two days is the 31st, 24 hours later.
      {"Pacific/Apia", "2011-12-29T12:00:00-10:00", 2, "2011-12-31T12:00:00+14:00"},
      {"Pacific/Apia", "2011-12-29T12:00:00-10:00", 1, "2011-12-31T00:00:00+14:00"},
      {"Pacific/Apia", "2011-12-31T12:00:00+14:00", -2, "2011-12-29T12:00:00-10:00"},
      {"UTC", "2024-12-31T10:00:00Z", 1, "2025-01-01T10:00:00Z"},
      {"UTC", "2024-02-28T10:00:00Z", 1, "2024-02-29T10:00:00Z"},
      {"UTC", "2024-03-01T10:00:00Z", -1, "2024-02-29T10:00:00Z"},
      {"UTC", "2023-03-01T10:00:00Z", 366, "2024-03-01T10:00:00Z"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.zone) + " " + c.from + " + " + std::to_string(c.days));
    EXPECT_EQ(text(in(c.zone).addingDays(c.days, at(c.from))), toISO8601(at(c.expected)));
  }
}

TEST(CalendarTest, AddingDaysKeepsTheFractionOfTheSecond) {
  const auto result = in("UTC").addingDays(2, Date{10.25});
  ASSERT_TRUE(result);
  EXPECT_EQ(result->secondsSinceReferenceDate, 172810.25);
}

TEST(CalendarTest, AddingDaysBeyondTheRangeGivesNone) {
  const Calendar calendar = in("Europe/Berlin");
  const Date now = at("2024-05-10T12:00:00Z");
  for (int64_t days : {std::numeric_limits<int64_t>::max(), std::numeric_limits<int64_t>::min(),
                       int64_t{3'000'000'000}, int64_t{-2'000'000'000}, int64_t{100'000'000}}) {
    SCOPED_TRACE(days);
    EXPECT_FALSE(calendar.addingDays(days, now));
  }
  EXPECT_FALSE(calendar.addingDays(1, Date{std::nan("")}));
  EXPECT_FALSE(calendar.addingDays(1, Date{std::numeric_limits<double>::infinity()}));
  EXPECT_TRUE(calendar.addingDays(10'000'000, now));  // about 27 000 years is still in range
}

TEST(CalendarTest, SettingTimeOnTheLocalDay) {
  struct Case {
    const char* zone;
    const char* ofDay;
    int hour, minute, second;
    const char* expected;  // nullptr: none
  };
  const Case cases[] = {
      {"Europe/Berlin", "2024-03-31T15:00:00+02:00", 2, 30, 0, "2024-03-31T03:00:00+02:00"},
      {"Europe/Berlin", "2024-10-27T15:00:00+01:00", 2, 30, 0, "2024-10-27T02:30:00+02:00"},
      {"America/Sao_Paulo", "2018-11-04T15:00:00-02:00", 0, 0, 0, "2018-11-04T01:00:00-02:00"},
      {"Asia/Kolkata", "2024-05-10T23:59:59+05:30", 0, 0, 0, "2024-05-10T00:00:00+05:30"},
      {"Pacific/Kiritimati", "2024-05-10T10:00:00Z", 23, 59, 59, "2024-05-11T23:59:59+14:00"},
      {"UTC", "2024-05-10T10:00:00Z", 23, 59, 59, "2024-05-10T23:59:59Z"},
      {"UTC", "2024-05-10T10:00:00Z", 24, 0, 0, nullptr},
      {"UTC", "2024-05-10T10:00:00Z", 25, 0, 0, nullptr},
      {"UTC", "2024-05-10T10:00:00Z", -1, 0, 0, nullptr},
      {"UTC", "2024-05-10T10:00:00Z", 0, 60, 0, nullptr},
      {"UTC", "2024-05-10T10:00:00Z", 0, 0, 60, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.zone) + " " + c.ofDay + " " + std::to_string(c.hour));
    EXPECT_EQ(text(in(c.zone).settingTime(c.hour, c.minute, c.second, at(c.ofDay))),
              c.expected ? toISO8601(at(c.expected)) : "none");
  }
}

TEST(CalendarTest, NextDateIsTheFirstMatchStrictlyAfter) {
  struct Case {
    const char* zone;
    const char* after;
    TimeMatch match;
    const char* expected;  // nullptr: none
  };
  const Case cases[] = {
      // The affirmation reload: 00:01 today when before it, else tomorrow.
      {"Europe/Berlin", "2024-05-10T00:00:59+02:00", {0, 1, {}}, "2024-05-10T00:01:00+02:00"},
      {"Europe/Berlin", "2024-05-10T00:01:00+02:00", {0, 1, {}}, "2024-05-11T00:01:00+02:00"},
      {"Europe/Berlin", "2024-05-10T15:00:00+02:00", {0, 1, {}}, "2024-05-11T00:01:00+02:00"},
      {"UTC", "2024-12-31T23:59:00Z", {0, 1, {}}, "2025-01-01T00:01:00Z"},
      {"UTC", "2024-01-31T12:00:00Z", {0, 0, {}}, "2024-02-01T00:00:00Z"},
      {"UTC", "2024-02-28T12:00:00Z", {0, {}, {}}, "2024-02-29T00:00:00Z"},
      // Midnight falls in the gap: the day's first instant, 01:00, matches.
      {"America/Sao_Paulo", "2018-11-03T12:00:00-03:00", {0, 0, {}}, "2018-11-04T01:00:00-02:00"},
      {"America/Sao_Paulo", "2018-11-03T12:00:00-03:00", {0, 1, {}}, "2018-11-04T01:00:00-02:00"},
      {"America/Sao_Paulo", "2018-11-04T01:00:00-02:00", {0, 0, {}}, "2018-11-05T00:00:00-02:00"},
      {"Europe/Berlin", "2024-03-31T00:00:00+01:00", {2, 30, {}}, "2024-03-31T03:00:00+02:00"},
      // A repeated wall time matches at its first occurrence only.
      {"Europe/Berlin", "2024-10-27T00:00:00+02:00", {2, 30, {}}, "2024-10-27T02:30:00+02:00"},
      {"Europe/Berlin", "2024-10-27T02:45:00+02:00", {2, 30, {}}, "2024-10-28T02:30:00+01:00"},
      {"America/New_York", "2024-11-03T00:30:00-04:00", {1, 30, {}}, "2024-11-03T01:30:00-04:00"},
      {"America/New_York", "2024-03-09T23:00:00-05:00", {2, {}, {}}, "2024-03-10T03:00:00-04:00"},
      {"Asia/Kolkata", "2024-05-09T18:30:00Z", {0, 1, {}}, "2024-05-10T00:01:00+05:30"},
      {"Australia/Adelaide", "2024-10-05T12:00:00+09:30", {0, 0, {}}, "2024-10-06T00:00:00+09:30"},
      {"Australia/Adelaide", "2024-10-06T01:00:00+09:30", {2, 30, {}}, "2024-10-06T03:00:00+10:30"},
      {"Pacific/Kiritimati", "2024-05-10T10:00:00Z", {0, 1, {}}, "2024-05-11T00:01:00+14:00"},
      {"Pacific/Apia", "2011-12-29T13:00:00-10:00", {0, 0, {}}, "2011-12-31T00:00:00+14:00"},
      {"Pacific/Apia", "2011-12-29T13:00:00-10:00", {12, {}, {}}, "2011-12-31T00:00:00+14:00"},
      {"Pacific/Apia", "2011-12-31T00:00:00+14:00", {12, {}, {}}, "2011-12-31T12:00:00+14:00"},
      // Components left free.
      {"UTC", "2024-05-10T10:45:00Z", {{}, 30, {}}, "2024-05-10T11:30:00Z"},
      {"UTC", "2024-05-10T10:45:20Z", {{}, {}, 15}, "2024-05-10T10:46:15Z"},
      {"UTC", "2024-05-10T03:10:40Z", {3, {}, 30}, "2024-05-10T03:11:30Z"},
      {"UTC", "2024-05-10T03:59:40Z", {3, {}, 30}, "2024-05-11T03:00:30Z"},
      {"UTC", "2024-05-10T10:00:00Z", {{}, {}, {}}, nullptr},
      {"UTC", "2024-05-10T10:00:00Z", {24, {}, {}}, nullptr},
      {"UTC", "2024-05-10T10:00:00Z", {0, 60, {}}, nullptr},
      {"UTC", "2024-05-10T10:00:00Z", {{}, {}, -1}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.zone) + " after " + c.after);
    EXPECT_EQ(text(in(c.zone).nextDate(at(c.after), c.match)),
              c.expected ? toISO8601(at(c.expected)) : "none");
  }
}

TEST(CalendarTest, NextDateAfterAFractionalInstant) {
  const Calendar calendar = in("UTC");
  const Date justBefore = Date{at("2024-05-10T00:01:00Z").secondsSinceReferenceDate - 0.001};
  EXPECT_EQ(text(calendar.nextDate(justBefore, {0, 1, {}})), "2024-05-10T00:01:00Z");
  EXPECT_FALSE(calendar.nextDate(Date{std::nan("")}, {0, 1, {}}));
}

TEST(CalendarTest, DayDifferenceCountsWholeCalendarDays) {
  struct Case {
    const char* zone;
    const char* from;
    const char* to;
    int64_t expected;
    int64_t localDates;  // localDayDifference: times of day ignored
  };
  const Case cases[] = {
      {"Europe/Berlin", "2024-03-30T00:00:00+01:00", "2024-04-01T00:00:00+02:00", 2, 2},  // 47 h
      {"Europe/Berlin", "2024-10-27T00:00:00+02:00", "2024-10-28T00:00:00+01:00", 1, 1},  // 25 h
      {"Europe/Berlin", "2024-10-28T00:00:00+01:00", "2024-10-27T00:00:00+02:00", -1, -1},
      {"America/Sao_Paulo", "2018-11-03T00:00:00-03:00", "2018-11-04T01:00:00-02:00", 1, 1},
      // From a day that starts at 01:00 the next midnight is 23 hours away: no whole day.
      {"America/Sao_Paulo", "2018-11-04T01:00:00-02:00", "2018-11-05T00:00:00-02:00", 0, 1},
      {"America/Sao_Paulo", "2018-11-04T01:00:00-02:00", "2018-11-06T00:00:00-02:00", 1, 2},
      {"Australia/Adelaide", "2024-04-06T00:00:00+10:30", "2024-04-08T00:00:00+09:30", 2, 2},
      {"Pacific/Apia", "2011-12-29T00:00:00-10:00", "2011-12-31T00:00:00+14:00", 2, 2},
      {"Pacific/Apia", "2011-12-31T00:00:00+14:00", "2011-12-29T00:00:00-10:00", -2, -2},
      {"UTC", "2024-05-10T00:00:00Z", "2024-05-03T00:00:00Z", -7, -7},
      {"UTC", "2024-05-10T12:00:00Z", "2024-05-03T13:00:00Z", -6, -7},
      {"UTC", "2023-12-31T00:00:00Z", "2024-01-01T00:00:00Z", 1, 1},
      {"UTC", "2024-01-01T00:00:00Z", "2025-01-01T00:00:00Z", 366, 366},
      {"UTC", "2024-05-10T00:00:00Z", "2024-05-10T23:59:59Z", 0, 0},
      {"UTC", "2024-05-10T23:59:59Z", "2024-05-10T00:00:00Z", 0, 0},
      {"UTC", "2024-05-10T10:00:00Z", "2024-05-13T09:59:59Z", 2, 3},
      {"Asia/Kolkata", "2024-05-09T18:30:00Z", "2024-05-10T18:30:00Z", 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.zone) + " " + c.from + " -> " + c.to);
    const Calendar calendar = in(c.zone);
    EXPECT_EQ(calendar.dayDifference(at(c.from), at(c.to)), c.expected);
    EXPECT_EQ(calendar.localDayDifference(at(c.from), at(c.to)), c.localDates);
  }
  EXPECT_FALSE(in("UTC").dayDifference(Date{0}, Date{std::nan("")}));
  EXPECT_FALSE(in("UTC").dayDifference(Date{1e300}, Date{0}));
  EXPECT_FALSE(in("UTC").localDayDifference(Date{0}, Date{-1e300}));
}

TEST(CalendarTest, ComponentsAreLocalFields) {
  struct Case {
    const char* zone;
    Date instant;
    DateComponents expected;
  };
  const Case cases[] = {
      {"Asia/Kolkata", at("2024-05-09T18:30:00Z"), {2024, 5, 10, 0, 0, 0, 6, 0}},
      {"Pacific/Kiritimati", at("2024-12-31T10:00:00Z"), {2025, 1, 1, 0, 0, 0, 4, 0}},
      {"Australia/Adelaide", at("2024-02-29T13:30:00Z"), {2024, 3, 1, 0, 0, 0, 6, 0}},
      {"America/New_York", at("2024-01-01T04:59:59Z"), {2023, 12, 31, 23, 59, 59, 1, 0}},
      {"Pacific/Apia", at("2011-12-30T09:59:59Z"), {2011, 12, 29, 23, 59, 59, 5, 0}},
      {"Pacific/Apia", at("2011-12-30T10:00:00Z"), {2011, 12, 31, 0, 0, 0, 7, 0}},
      {"UTC", Date{0}, {2001, 1, 1, 0, 0, 0, 2, 0}},
      {"UTC", Date{0.5}, {2001, 1, 1, 0, 0, 0, 2, 5e8}},
      {"UTC", Date{-0.25}, {2000, 12, 31, 23, 59, 59, 1, 7.5e8}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.zone) + " " + toISO8601(c.instant));
    const Calendar calendar = in(c.zone);
    EXPECT_EQ(calendar.components(c.instant), c.expected);
    EXPECT_EQ(calendar.weekday(c.instant), c.expected.weekday);
  }
  EXPECT_EQ(in("UTC").components(Date{std::nan("")}), DateComponents{});
  EXPECT_EQ(in("UTC").weekday(Date{1e300}), 0);
}

TEST(CalendarTest, DateFromLocalFields) {
  struct Case {
    const char* zone;
    int year, month, day, hour, minute;
    const char* expected;  // nullptr: none
  };
  const Case cases[] = {
      {"Europe/Berlin", 2024, 3, 31, 2, 30, "2024-03-31T03:00:00+02:00"},
      {"Europe/Berlin", 2024, 10, 27, 2, 30, "2024-10-27T02:30:00+02:00"},
      {"America/New_York", 2024, 3, 10, 2, 0, "2024-03-10T03:00:00-04:00"},
      {"America/New_York", 2024, 11, 3, 1, 30, "2024-11-03T01:30:00-04:00"},
      {"America/Sao_Paulo", 2018, 11, 4, 0, 0, "2018-11-04T01:00:00-02:00"},
      {"Pacific/Apia", 2011, 12, 30, 0, 0, "2011-12-31T00:00:00+14:00"},
      {"Asia/Kolkata", 2024, 2, 29, 12, 0, "2024-02-29T12:00:00+05:30"},
      {"Australia/Adelaide", 2024, 12, 31, 23, 30, "2024-12-31T23:30:00+10:30"},
      {"Australia/Sydney", 2024, 10, 6, 2, 30, "2024-10-06T03:00:00+11:00"},
      {"Australia/Sydney", 2024, 4, 7, 2, 30, "2024-04-07T02:30:00+11:00"},
      // Julian before 15 October 1582 (ISO text is Gregorian): 4 October was followed by
      // 15 October.
      {"UTC", 1582, 10, 4, 12, 0, "1582-10-14T12:00:00Z"},
      {"UTC", 1582, 10, 15, 12, 0, "1582-10-15T12:00:00Z"},
      {"UTC", 2023, 2, 29, 0, 0, nullptr},
      {"UTC", 2024, 4, 31, 0, 0, nullptr},
      {"UTC", 2024, 13, 1, 0, 0, nullptr},
      {"UTC", 2024, 0, 1, 0, 0, nullptr},
      {"UTC", 2024, 1, 0, 0, 0, nullptr},
      {"UTC", 2024, 1, 1, 24, 0, nullptr},
      {"UTC", 2'000'000'000, 1, 1, 0, 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.zone) + " " + std::to_string(c.year) + "-" +
                 std::to_string(c.month) + "-" + std::to_string(c.day));
    EXPECT_EQ(text(in(c.zone).date(c.year, c.month, c.day, c.hour, c.minute)),
              c.expected ? toISO8601(at(c.expected)) : "none");
  }
}

// Rules changed after 2022 (instants from the published rules, as zdump prints them).
TEST(CalendarTest, WallTimesFollowRulesChangedSince2022) {
  struct Case {
    const char* zone;
    int year, month, day, hour, minute;
    const char* expected;
  };
  const Case cases[] = {
      {"America/Mexico_City", 2024, 7, 1, 12, 0, "2024-07-01T12:00:00-06:00"},
      {"Asia/Almaty", 2024, 2, 29, 23, 59, "2024-02-29T23:59:00+06:00"},
      {"Asia/Almaty", 2024, 3, 1, 0, 0, "2024-03-01T00:00:00+05:00"},
      {"America/Asuncion", 2025, 7, 1, 12, 0, "2025-07-01T12:00:00-03:00"},
      // Skipped wall times give the end of the gap: Nuuk jumps from 23:00 to 00:00 on
      // 30 March 2024, Cairo from 00:00 to 01:00 on 26 April 2024.
      {"America/Nuuk", 2024, 3, 30, 23, 30, "2024-03-31T00:00:00-01:00"},
      {"Africa/Cairo", 2024, 4, 26, 0, 30, "2024-04-26T01:00:00+03:00"},
      // Repeated ones their first occurrence: Nuuk goes back from 00:00 to 23:00 on
      // 26 October 2024, Cairo from 24:00 to 23:00 on 31 October 2024.
      {"America/Nuuk", 2024, 10, 26, 23, 30, "2024-10-26T23:30:00-01:00"},
      {"Africa/Cairo", 2024, 10, 31, 23, 30, "2024-10-31T23:30:00+03:00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.zone) + " " + std::to_string(c.month) + "-" + std::to_string(c.day) +
                 " " + std::to_string(c.hour));
    EXPECT_EQ(text(in(c.zone).date(c.year, c.month, c.day, c.hour, c.minute)),
              toISO8601(at(c.expected)));
  }
}

TEST(CalendarTest, DaysFollowRulesChangedSince2022) {
  struct Case {
    const char* zone;
    const char* instant;
    const char* startOfDay;
    const char* nextReload;  // nextDate at 00:01
  };
  const Case cases[] = {
      {"America/Mexico_City", "2024-07-01T12:00:00-06:00", "2024-07-01T00:00:00-06:00",
       "2024-07-02T00:01:00-06:00"},
      {"Asia/Almaty", "2024-07-01T12:00:00+05:00", "2024-07-01T00:00:00+05:00",
       "2024-07-02T00:01:00+05:00"},
      {"America/Nuuk", "2024-03-31T12:00:00-01:00", "2024-03-31T00:00:00-01:00",
       "2024-04-01T00:01:00-01:00"},
      {"America/Asuncion", "2025-03-23T12:00:00-03:00", "2025-03-23T00:00:00-03:00",
       "2025-03-24T00:01:00-03:00"},
      // Cairo's 26 April 2024 begins at 01:00, when 00:01 is long skipped.
      {"Africa/Cairo", "2024-04-25T12:00:00+02:00", "2024-04-25T00:00:00+02:00",
       "2024-04-26T01:00:00+03:00"},
      {"Africa/Cairo", "2024-04-26T12:00:00+03:00", "2024-04-26T01:00:00+03:00",
       "2024-04-27T00:01:00+03:00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.zone) + " " + c.instant);
    const Calendar calendar = in(c.zone);
    EXPECT_EQ(toISO8601(calendar.startOfDay(at(c.instant))), toISO8601(at(c.startOfDay)));
    EXPECT_EQ(text(calendar.nextDate(at(c.instant), {0, 1, {}})), toISO8601(at(c.nextReload)));
  }
  const DateComponents paraguay = in("America/Asuncion").components(at("2025-07-01T12:00:00Z"));
  EXPECT_EQ(paraguay, (DateComponents{2025, 7, 1, 9, 0, 0, 3, 0}));
}

TEST(CalendarTest, JulianDatesBeforeTheGregorianSwitch) {
  struct Case {
    const char* instant;
    DateComponents expected;
  };
  const Case cases[] = {
      {"1582-10-15T00:00:00Z", {1582, 10, 15, 0, 0, 0, 6, 0}},  // Friday
      {"1582-10-14T23:59:59Z", {1582, 10, 4, 23, 59, 59, 5, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.instant);
    EXPECT_EQ(in("UTC").components(at(c.instant)), c.expected);
  }
  // 1 January of year 1 (Julian) was a Saturday, two days before Gregorian 1 January 1.
  const auto year1 = in("UTC").date(1, 1, 1);
  ASSERT_TRUE(year1);
  EXPECT_EQ(year1->unixSeconds(), -62135596800.0 - 2 * 86400);
  EXPECT_EQ(in("UTC").weekday(*year1), 7);
  EXPECT_EQ(text(in("UTC").addingDays(1, at("1582-10-14T12:00:00Z"))), "1582-10-15T12:00:00Z");
}

TEST(CalendarTest, DateRoundTripsComponents) {
  const Calendar calendar = in("Australia/Adelaide");
  const Date instant = at("2024-07-14T09:08:07+09:30");
  const DateComponents c = calendar.components(instant);
  EXPECT_EQ(text(calendar.date(c.year, c.month, c.day, c.hour, c.minute, c.second)),
            toISO8601(instant));
}

TEST(CalendarTest, CurrentUsesTheDeviceZone) {
  {
    Device::Override device(Date{0}, "Asia/Kolkata", "en_IN");
    EXPECT_EQ(Calendar::current().timeZone().identifier(), "Asia/Kolkata");
  }
  Device::Override device(Date{0}, "Nowhere/Atlantis", "en_US");
  EXPECT_EQ(Calendar::current().timeZone().identifier(), "UTC");
}

}  // namespace
}  // namespace platform

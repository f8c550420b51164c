#include "NivoraWidgetExtension/Calendar/CalendarTimeline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "platform/foundation/Calendar.h"
#include "platform/testing/TestSupport.h"

namespace nivora {
namespace {

using platform::Date;
using platform::TimeZone;

using platform::testing::at;
TimeZone zone(const char* id) { return TimeZone::named(id).value(); }

// A record whose `from` is the wall-clock text written as UTC.
WidgetCalendarData day(const char* wallClock, int64_t moonDay) {
  return {std::to_string(moonDay),
          at(wallClock),
          at(wallClock).addingSeconds(86399),
          moonDay,
          "Waxing Gibbous",
          11,
          "Leo",
          5};
}

std::vector<std::string> isoList(const std::vector<Date>& dates) {
  std::vector<std::string> out;
  for (Date d : dates) out.push_back(platform::toISO8601(d));
  return out;
}

TEST(CalendarTimeline, LocalStartReadsFromAsWallClock) {
  const WidgetCalendarData record = day("2024-05-10T00:00:00Z", 1);
  EXPECT_EQ(record.from.secondsSinceReferenceDate, 736992000);
  const std::pair<const char*, const char*> cases[] = {
      {"UTC", "2024-05-10T00:00:00Z"},
      {"America/Bogota", "2024-05-10T05:00:00Z"},  // UTC-5, no daylight saving
      {"Europe/Moscow", "2024-05-09T21:00:00Z"},   // UTC+3
      {"Asia/Kolkata", "2024-05-09T18:30:00Z"},
      {"Pacific/Kiritimati", "2024-05-09T10:00:00Z"},
  };
  for (const auto& [id, expected] : cases) {
    SCOPED_TRACE(id);
    EXPECT_EQ(platform::toISO8601(localStart(record, zone(id))), expected);
  }
}

TEST(CalendarTimeline, ReloadDateIsTheNextLocalMidnightPlusAMinute) {
  const struct {
    const char* now;
    const char* zone;
    const char* expected;
  } cases[] = {
      {"2024-05-10T15:00:00Z", "UTC", "2024-05-11T00:01:00Z"},
      {"2024-05-10T23:59:59Z", "UTC", "2024-05-11T00:01:00Z"},
      {"2024-05-10T00:00:00Z", "UTC", "2024-05-11T00:01:00Z"},
      {"2024-12-31T20:00:00Z", "America/New_York", "2025-01-01T05:01:00Z"},
      // The night the clocks go forward is 23 hours long; the night they go back, 25.
      {"2024-03-30T12:00:00Z", "Europe/Berlin", "2024-03-30T23:01:00Z"},
      {"2024-03-31T12:00:00Z", "Europe/Berlin", "2024-03-31T22:01:00Z"},
      {"2024-10-27T12:00:00Z", "Europe/Berlin", "2024-10-27T23:01:00Z"},
      // São Paulo skipped midnight on 2018-11-04: that day began at 01:00 (03:00 UTC).
      {"2018-11-03T12:00:00Z", "America/Sao_Paulo", "2018-11-04T03:01:00Z"},
      {"2018-11-04T12:00:00Z", "America/Sao_Paulo", "2018-11-05T02:01:00Z"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.zone) + " " + c.now);
    EXPECT_EQ(platform::toISO8601(calendarReloadDate(at(c.now), zone(c.zone))), c.expected);
  }
}

TEST(CalendarTimeline, UpcomingMidnightsAreTheZonesRealMidnights) {
  EXPECT_EQ(isoList(upcomingMidnights(at("2024-03-28T15:00:00Z"), zone("Europe/Berlin"))),
            (std::vector<std::string>{"2024-03-28T23:00:00Z", "2024-03-29T23:00:00Z",
                                      "2024-03-30T23:00:00Z", "2024-03-31T22:00:00Z",
                                      "2024-04-01T22:00:00Z", "2024-04-02T22:00:00Z"}));
  // Regression: after the day that began at 01:00, the following days begin at 00:00 again.
  EXPECT_EQ(isoList(upcomingMidnights(at("2018-11-01T12:00:00Z"), zone("America/Sao_Paulo"))),
            (std::vector<std::string>{"2018-11-02T03:00:00Z", "2018-11-03T03:00:00Z",
                                      "2018-11-04T03:00:00Z", "2018-11-05T02:00:00Z",
                                      "2018-11-06T02:00:00Z", "2018-11-07T02:00:00Z"}));
  EXPECT_EQ(isoList(upcomingMidnights(at("2018-11-04T12:00:00Z"), zone("America/Sao_Paulo"))),
            (std::vector<std::string>{"2018-11-05T02:00:00Z", "2018-11-06T02:00:00Z",
                                      "2018-11-07T02:00:00Z", "2018-11-08T02:00:00Z",
                                      "2018-11-09T02:00:00Z", "2018-11-10T02:00:00Z"}));
  // At exactly midnight, that midnight is now, not upcoming: still the next six.
  const auto atMidnight = upcomingMidnights(at("2024-05-10T00:00:00Z"), TimeZone::utc());
  ASSERT_EQ(atMidnight.size(), 6u);
  EXPECT_EQ(platform::toISO8601(atMidnight.front()), "2024-05-11T00:00:00Z");
}

TEST(CalendarTimeline, AWeekOfRecordsGivesNowAndSixMidnights) {
  std::vector<WidgetCalendarData> week;
  const char* froms[] = {"2024-05-09T00:00:00Z", "2024-05-10T00:00:00Z", "2024-05-11T00:00:00Z",
                         "2024-05-12T00:00:00Z", "2024-05-13T00:00:00Z", "2024-05-14T00:00:00Z",
                         "2024-05-15T00:00:00Z", "2024-05-16T00:00:00Z", "2024-05-17T00:00:00Z"};
  for (int i = 0; i < 9; ++i) week.push_back(day(froms[i], i));
  // 15:00 local time in UTC+3 on Friday 10 May.
  const auto slots = calendarSlots(week, at("2024-05-10T12:00:00Z"), zone("Europe/Moscow"));
  ASSERT_EQ(slots.size(), 7u);
  EXPECT_EQ(platform::toISO8601(slots[0].date), "2024-05-10T12:00:00Z");
  EXPECT_EQ(slots[0].event->moonDay, 1);  // today's record, started at local midnight
  for (size_t i = 1; i < 7; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(slots[i].date, localStart(week[i + 1], zone("Europe/Moscow")));
    EXPECT_EQ(slots[i].event, week[i + 1]);
  }
}

TEST(CalendarTimeline, LunarDayStartsInsideTheHorizonAddEntries) {
  const TimeZone utc = TimeZone::utc();
  const Date now = at("2024-05-06T10:00:00Z");  // Monday
  const std::vector<WidgetCalendarData> records = {
      day("2024-05-05T06:00:00Z", 1),
      day("2024-05-06T10:00:00Z", 2),  // starts exactly now: no second entry at now
      day("2024-05-06T20:00:00Z", 3),  // 20:00 today
      day("2024-05-12T23:59:59Z", 4),  // last second before the horizon
      day("2024-05-13T00:00:00Z", 5),  // next Monday 00:00: the horizon itself, no entry
  };
  const auto slots = calendarSlots(records, now, utc);
  std::vector<std::pair<std::string, std::optional<int64_t>>> got;
  for (const auto& s : slots)
    got.emplace_back(platform::toISO8601(s.date),
                     s.event ? std::optional<int64_t>(s.event->moonDay) : std::nullopt);
  const std::vector<std::pair<std::string, std::optional<int64_t>>> expected = {
      {"2024-05-06T10:00:00Z", 2}, {"2024-05-06T20:00:00Z", 3}, {"2024-05-07T00:00:00Z", 3},
      {"2024-05-08T00:00:00Z", 3}, {"2024-05-09T00:00:00Z", 3}, {"2024-05-10T00:00:00Z", 3},
      {"2024-05-11T00:00:00Z", 3}, {"2024-05-12T00:00:00Z", 3}, {"2024-05-12T23:59:59Z", 4},
  };
  EXPECT_EQ(got, expected);
}

TEST(CalendarTimeline, FutureRecordsLeaveEarlierSlotsWithoutARecord) {
  const auto slots =
      calendarSlots({day("2024-05-08T00:00:00Z", 9)}, at("2024-05-06T10:00:00Z"), TimeZone::utc());
  ASSERT_EQ(slots.size(), 7u);
  EXPECT_FALSE(slots[0].event.has_value());
  EXPECT_FALSE(slots[1].event.has_value());  // 7 May 00:00
  EXPECT_EQ(slots[2].event->moonDay, 9);     // 8 May 00:00
}

TEST(CalendarTimeline, EqualFromTheLaterStoredRecordApplies) {
  const auto slots = calendarSlots({day("2024-05-08T00:00:00Z", 1), day("2024-05-05T00:00:00Z", 2),
                                    day("2024-05-08T00:00:00Z", 3)},
                                   at("2024-05-06T10:00:00Z"), TimeZone::utc());
  EXPECT_EQ(slots[0].event->moonDay, 2);
  EXPECT_EQ(slots[2].event->moonDay, 3);
}

// The slots equal a direct reading of the rule (a scan from the last record by `from` for every
// instant), also where local starts do not rise with `from` around daylight-saving changes.
TEST(CalendarTimeline, MatchesTheDirectRuleOnRandomRecordsAcrossDaylightSaving) {
  std::mt19937 random(7);
  for (const char* id : {"Europe/Berlin", "America/New_York", "Australia/Lord_Howe", "UTC"}) {
    SCOPED_TRACE(id);
    const TimeZone tz = zone(id);
    for (int round = 0; round < 20; ++round) {
      const Date now =
          at("2024-10-24T09:17:00Z")
              .addingSeconds(std::uniform_int_distribution<>(-200 * 86400, 10 * 86400)(random) *
                             1.0);
      std::vector<WidgetCalendarData> records;
      const int count = std::uniform_int_distribution<>(1, 60)(random);
      for (int i = 0; i < count; ++i) {
        WidgetCalendarData r = day("2024-05-10T00:00:00Z", i);
        // Half-hour steps within a few days of now, many of them equal.
        r.from = Date{now.secondsSinceReferenceDate - 3 * 86400 +
                      std::uniform_int_distribution<>(0, 12 * 48)(random) * 1800.0};
        records.push_back(r);
      }
      std::vector<WidgetCalendarData> sorted = records;
      std::stable_sort(sorted.begin(), sorted.end(),
                       [](const auto& a, const auto& b) { return a.from < b.from; });
      for (const CalendarWidgetSlot& slot : calendarSlots(records, now, tz)) {
        std::optional<WidgetCalendarData> expected;
        for (auto it = sorted.rbegin(); it != sorted.rend(); ++it)
          if (localStart(*it, tz) <= slot.date) {
            expected = *it;
            break;
          }
        ASSERT_EQ(slot.event, expected) << platform::toISO8601(slot.date);
      }
    }
  }
}

}  // namespace
}  // namespace nivora

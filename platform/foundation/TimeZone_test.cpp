#include "platform/foundation/TimeZone.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <thread>
#include <vector>

#include "platform/foundation/Device.h"

namespace platform {
namespace {

TEST(TimeZoneTest, NamedKnowsOnlyRealZones) {
  struct Case {
    const char* id;
    const char* expected;  // nullptr: none
  };
  const Case cases[] = {
      {"Europe/Berlin", "Europe/Berlin"},
      {"America/Sao_Paulo", "America/Sao_Paulo"},
      {"Pacific/Apia", "Pacific/Apia"},
      {"UTC", "UTC"},
      {"GMT+3", "GMT+03:00"},
      {"gmt-0330", "GMT-03:30"},
      {"GMT+00:00", "GMT"},
      {"GMT+24", nullptr},
      // Links and older aliases keep the name they were asked by.
      {"US/Eastern", "US/Eastern"},
      {"Asia/Calcutta", "Asia/Calcutta"},
      {"PST", "PST"},
      // Added to the zone database in 2022 (split from America/Ojinaga).
      {"America/Ciudad_Juarez", "America/Ciudad_Juarez"},
      {"localtime", nullptr},
      {"Mars/Olympus_Mons", nullptr},
      {"", nullptr},
      {"Etc/Unknown", nullptr},
      {"europe/berlin", nullptr},
      {"Europe/Berlin\n", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const auto zone = TimeZone::named(c.id);
    EXPECT_EQ(zone ? zone->identifier() : "none", c.expected ? c.expected : "none");
  }
}

TEST(TimeZoneTest, SecondsFromGMTIncludesDaylightSaving) {
  struct Case {
    const char* zone;
    const char* instant;
    int expected;
  };
  const Case cases[] = {
      {"Europe/Berlin", "2024-03-31T00:59:59Z", 3600},
      {"Europe/Berlin", "2024-03-31T01:00:00Z", 7200},
      {"Europe/Berlin", "2024-10-27T00:59:59Z", 7200},
      {"Europe/Berlin", "2024-10-27T01:00:00Z", 3600},
      {"America/New_York", "2024-01-15T12:00:00Z", -18000},
      {"America/New_York", "2024-07-15T12:00:00Z", -14400},
      {"America/Sao_Paulo", "2018-11-04T02:59:59Z", -10800},
      {"America/Sao_Paulo", "2018-11-04T03:00:00Z", -7200},
      {"Asia/Kolkata", "2024-05-10T12:00:00Z", 19800},
      {"Asia/Kolkata", "1990-01-01T00:00:00Z", 19800},
      {"Australia/Sydney", "2024-04-06T15:59:59Z", 39600},
      {"Australia/Sydney", "2024-04-06T16:00:00Z", 36000},
      {"Australia/Sydney", "2024-10-05T15:59:59Z", 36000},
      {"Australia/Sydney", "2024-10-05T16:00:00Z", 39600},
      {"Australia/Adelaide", "2024-01-15T12:00:00Z", 37800},
      {"Australia/Adelaide", "2024-07-15T12:00:00Z", 34200},
      {"Pacific/Kiritimati", "2024-05-10T12:00:00Z", 50400},
      {"Pacific/Apia", "2011-12-30T09:59:59Z", -36000},
      {"Pacific/Apia", "2011-12-30T10:00:00Z", 50400},
      {"UTC", "2024-05-10T12:00:00Z", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.zone) + " " + c.instant);
    const auto zone = TimeZone::named(c.zone);
    ASSERT_TRUE(zone);
    EXPECT_EQ(zone->secondsFromGMT(*parseISO8601(c.instant)), c.expected);
  }
}

struct OffsetCase {
  const char* zone;
  const char* instant;
  int expected;
};

void expectOffsets(const std::vector<OffsetCase>& cases) {
  for (const OffsetCase& c : cases) {
    SCOPED_TRACE(std::string(c.zone) + " " + c.instant);
    const auto zone = TimeZone::named(c.zone);
    ASSERT_TRUE(zone);
    EXPECT_EQ(zone->secondsFromGMT(*parseISO8601(c.instant)), c.expected);
  }
}

// Rules changed after 2022, one second either side of each change (instants from the published
// rules, as zdump prints them).
TEST(TimeZoneTest, SecondsFromGMTFollowsRulesChangedSince2022) {
  expectOffsets({
      // Mexico ended daylight saving after 30 October 2022: no change in April 2023.
      {"America/Mexico_City", "2022-10-30T06:59:59Z", -18000},
      {"America/Mexico_City", "2022-10-30T07:00:00Z", -21600},
      {"America/Mexico_City", "2023-04-02T08:00:00Z", -21600},
      {"America/Mexico_City", "2024-07-01T12:00:00Z", -21600},
      // Egypt: summer time again from 2023, last Friday of April to last Thursday of October.
      {"Africa/Cairo", "2024-04-25T21:59:59Z", 7200},
      {"Africa/Cairo", "2024-04-25T22:00:00Z", 10800},
      {"Africa/Cairo", "2024-10-31T20:59:59Z", 10800},
      {"Africa/Cairo", "2024-10-31T21:00:00Z", 7200},
      // Kazakhstan went to +05 on 1 March 2024 at 00:00 local time.
      {"Asia/Almaty", "2024-02-29T17:59:59Z", 21600},
      {"Asia/Almaty", "2024-02-29T18:00:00Z", 18000},
      // Greenland: standard time -02 from 25 March 2023, summer time -01 from 2024.
      {"America/Nuuk", "2023-03-26T00:59:59Z", -10800},
      {"America/Nuuk", "2023-03-26T01:00:00Z", -7200},
      {"America/Nuuk", "2023-11-01T12:00:00Z", -7200},
      {"America/Nuuk", "2024-03-31T00:59:59Z", -7200},
      {"America/Nuuk", "2024-03-31T01:00:00Z", -3600},
      {"America/Nuuk", "2024-10-27T00:59:59Z", -3600},
      {"America/Nuuk", "2024-10-27T01:00:00Z", -7200},
      // Paraguay kept -03 all year from 15 October 2024: no change in March 2025.
      {"America/Asuncion", "2024-10-06T03:59:59Z", -14400},
      {"America/Asuncion", "2024-10-06T04:00:00Z", -10800},
      {"America/Asuncion", "2025-03-23T03:00:00Z", -10800},
      {"America/Asuncion", "2025-07-01T12:00:00Z", -10800},
  });
}

// The database lists transitions up to 2037; each zone file's annual rule continues them.
TEST(TimeZoneTest, SecondsFromGMTFollowsTheAnnualRuleAfterTheListedYears) {
  expectOffsets({
      {"Africa/Cairo", "2100-04-29T21:59:59Z", 7200},
      {"Africa/Cairo", "2100-04-29T22:00:00Z", 10800},
      {"Africa/Cairo", "2100-10-28T20:59:59Z", 10800},
      {"Africa/Cairo", "2100-10-28T21:00:00Z", 7200},
      // The change is at -1:00 local time: Saturday 23:00.
      {"America/Nuuk", "2100-03-28T00:59:59Z", -7200},
      {"America/Nuuk", "2100-03-28T01:00:00Z", -3600},
      {"America/New_York", "2100-03-14T06:59:59Z", -18000},
      {"America/New_York", "2100-03-14T07:00:00Z", -14400},
      {"America/New_York", "2100-11-07T05:59:59Z", -14400},
      {"America/New_York", "2100-11-07T06:00:00Z", -18000},
      {"Australia/Sydney", "2100-04-03T15:59:59Z", 39600},
      {"Australia/Sydney", "2100-04-03T16:00:00Z", 36000},
      {"Asia/Almaty", "2100-07-01T12:00:00Z", 18000},
  });
  // Far beyond the years the date library counts, still the rule: 38 000 years (95 Gregorian
  // cycles of 146 097 days) after 2000-03-26T01:00:00Z, the last Sunday of March 40000 at 01:00Z.
  const auto nuuk = TimeZone::named("America/Nuuk");
  ASSERT_TRUE(nuuk);
  const Date change = Date::fromUnix(954032400.0 + 95.0 * 146097 * 86400);
  EXPECT_EQ(nuuk->secondsFromGMT(change.addingSeconds(-1)), -7200);
  EXPECT_EQ(nuuk->secondsFromGMT(change), -3600);
}

TEST(TimeZoneTest, DaylightSavingSecondsIsThePartOfTheOffsetPeopleCallSummerTime) {
  struct Case {
    const char* zone;
    const char* instant;
    int expected;
  };
  const Case cases[] = {
      {"Europe/Berlin", "2024-07-01T12:00:00Z", 3600},
      {"Europe/Berlin", "2024-01-01T12:00:00Z", 0},
      {"Australia/Sydney", "2024-01-01T12:00:00Z", 3600},
      {"Australia/Sydney", "2024-07-01T12:00:00Z", 0},
      {"America/Mexico_City", "2024-07-01T12:00:00Z", 0},
      {"America/Nuuk", "2024-07-01T12:00:00Z", 3600},
      {"Africa/Cairo", "2024-07-01T12:00:00Z", 3600},
      {"Asia/Almaty", "2024-07-01T12:00:00Z", 0},
      // The database counts Irish winter time as a negative saving.
      {"Europe/Dublin", "2024-07-01T12:00:00Z", 3600},
      {"Europe/Dublin", "2024-01-01T12:00:00Z", 0},
      {"GMT+03:00", "2024-07-01T12:00:00Z", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.zone) + " " + c.instant);
    const auto zone = TimeZone::named(c.zone);
    ASSERT_TRUE(zone);
    EXPECT_EQ(zone->daylightSavingSeconds(*parseISO8601(c.instant)), c.expected);
  }
}

TEST(TimeZoneTest, WallTimeInAGapGivesItsEndAndARepeatedOneItsFirstOccurrence) {
  struct Case {
    const char* zone;
    const char* wallTime;  // read as UTC: the wall clock's reading
    const char* expected;
  };
  const Case cases[] = {
      // Nuuk skips 23:00-23:59 on 30 March 2024 and repeats it on 26 October 2024.
      {"America/Nuuk", "2024-03-30T22:59:59Z", "2024-03-31T00:59:59Z"},
      {"America/Nuuk", "2024-03-30T23:30:00Z", "2024-03-31T01:00:00Z"},
      {"America/Nuuk", "2024-03-31T00:00:00Z", "2024-03-31T01:00:00Z"},
      {"America/Nuuk", "2024-10-26T23:30:00Z", "2024-10-27T00:30:00Z"},
      {"America/Nuuk", "2024-10-27T00:00:00Z", "2024-10-27T02:00:00Z"},
      // Cairo skips 00:00-00:59 on 26 April 2024 and repeats 23:00-23:59 on 31 October.
      {"Africa/Cairo", "2024-04-26T00:30:00Z", "2024-04-25T22:00:00Z"},
      {"Africa/Cairo", "2024-10-31T23:30:00Z", "2024-10-31T20:30:00Z"},
      {"Europe/Berlin", "2024-03-31T02:30:00Z", "2024-03-31T01:00:00Z"},
      {"Europe/Berlin", "2024-10-27T02:30:00Z", "2024-10-27T00:30:00Z"},
      {"GMT+03:00", "2024-10-27T02:30:00Z", "2024-10-26T23:30:00Z"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.zone) + " " + c.wallTime);
    const auto zone = TimeZone::named(c.zone);
    ASSERT_TRUE(zone);
    const auto wall = static_cast<int64_t>(parseISO8601(c.wallTime)->unixSeconds());
    EXPECT_EQ(toISO8601(Date::fromUnix(static_cast<double>(zone->unixSecondsOfWallTime(wall)))),
              c.expected);
  }
}

TEST(TimeZoneTest, SecondsFromGMTOfAnInstantThatIsNotFiniteIsZero) {
  const auto zone = TimeZone::named("Asia/Kolkata");
  ASSERT_TRUE(zone);
  EXPECT_EQ(zone->secondsFromGMT(Date{std::nan("")}), 0);
  EXPECT_EQ(zone->secondsFromGMT(Date{-INFINITY}), 0);
  EXPECT_EQ(zone->secondsFromGMT(Date{1e300}), 19800);  // far future: the last rule
}

TEST(TimeZoneTest, CurrentIsTheDeviceZoneOrUTC) {
  struct Case {
    const char* device;
    const char* expected;
  };
  for (const Case& c : {Case{"Pacific/Kiritimati", "Pacific/Kiritimati"},
                        Case{"America/Ciudad_Juarez", "America/Ciudad_Juarez"},
                        Case{"Not/AZone", "UTC"}, Case{"localtime", "UTC"}, Case{"", "UTC"}}) {
    SCOPED_TRACE(c.device);
    Device::Override device(Date{0}, c.device, "en_US");
    EXPECT_EQ(TimeZone::current().identifier(), c.expected);
  }
}

TEST(TimeZoneTest, LookupsAndOffsetsFromManyThreads) {
  const Date july = *parseISO8601("2024-07-01T12:00:00Z");
  std::vector<std::thread> threads;
  std::atomic<int> wrong{0};
  for (int i = 0; i < 4; ++i) {
    threads.emplace_back([&, i] {
      for (int n = 0; n < 200; ++n) {
        const auto nuuk = TimeZone::named(i % 2 ? "America/Nuuk" : "America/Godthab");
        const auto cairo = TimeZone::named("Africa/Cairo");
        if (!nuuk || !cairo || nuuk->secondsFromGMT(july) != -3600 ||
            cairo->secondsFromGMT(july) != 10800) {
          ++wrong;
        }
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0);
}

TEST(TimeZoneTest, EqualityIsByIdentifier) {
  EXPECT_EQ(TimeZone::named("UTC"), TimeZone::utc());
  EXPECT_NE(TimeZone::named("Europe/Berlin"), TimeZone::named("Europe/Paris"));
}

}  // namespace
}  // namespace platform

#include "platform/foundation/TimeZone.h"

#include <gtest/gtest.h>

#include <cmath>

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
  for (const Case& c : {Case{"Pacific/Kiritimati", "Pacific/Kiritimati"}, Case{"Not/AZone", "UTC"},
                        Case{"", "UTC"}}) {
    SCOPED_TRACE(c.device);
    Device::Override device(Date{0}, c.device, "en_US");
    EXPECT_EQ(TimeZone::current().identifier(), c.expected);
  }
}

TEST(TimeZoneTest, EqualityIsByIdentifier) {
  EXPECT_EQ(TimeZone::named("UTC"), TimeZone::utc());
  EXPECT_NE(TimeZone::named("Europe/Berlin"), TimeZone::named("Europe/Paris"));
}

}  // namespace
}  // namespace platform

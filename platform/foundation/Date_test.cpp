#include "platform/foundation/Date.h"

#include <gtest/gtest.h>

#include <cmath>

namespace platform {
namespace {

constexpr double k20240510T2100Z = 1715374800;  // 2024-05-10T21:00:00Z in Unix seconds

TEST(DateTest, ToISO8601) {
  struct Case {
    Date date;
    const char* expected;
  };
  const Case cases[] = {
      {Date{0}, "2001-01-01T00:00:00Z"},
      {Date::fromUnix(0), "1970-01-01T00:00:00Z"},
      {Date::fromUnix(k20240510T2100Z), "2024-05-10T21:00:00Z"},
      {Date::fromUnix(k20240510T2100Z + 0.5), "2024-05-10T21:00:00.5Z"},
      {Date::fromUnix(k20240510T2100Z + 0.25), "2024-05-10T21:00:00.25Z"},
      {Date::fromUnix(k20240510T2100Z + 0.125), "2024-05-10T21:00:00.125Z"},
      {Date::fromUnix(k20240510T2100Z + 0.0004), "2024-05-10T21:00:00Z"},   // below milliseconds
      {Date::fromUnix(k20240510T2100Z + 59.9996), "2024-05-10T21:01:00Z"},  // carries
      {Date{-1}, "2000-12-31T23:59:59Z"},
      {Date{-0.5}, "2000-12-31T23:59:59.5Z"},
      {Date{86400.0 * 59}, "2001-03-01T00:00:00Z"},  // 2001 is not a leap year
      {Date::fromUnix(951782400), "2000-02-29T00:00:00Z"},
      {Date{std::nan("")}, ""},
      {Date{INFINITY}, ""},
      {Date{1e300}, ""},  // regression: overflowed the millisecond count
      {Date::fromUnix(253402300799.0), "9999-12-31T23:59:59Z"},
      {Date::fromUnix(253402300800.0), ""},
      {Date::fromUnix(253402300799.999), "9999-12-31T23:59:59.999Z"},
      {Date::fromUnix(253402300799.9996), ""},  // rounds into year 10000
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(toISO8601(c.date), c.expected);
  }
}

TEST(DateTest, ParseISO8601) {
  struct Case {
    const char* text;
    std::optional<double> unix;  // none: rejected
  };
  const Case cases[] = {
      {"2024-05-10T21:00:00Z", k20240510T2100Z},
      {"2024-05-10 21:00:00Z", k20240510T2100Z},
      {"2024-05-10T21:00:00.5Z", k20240510T2100Z + 0.5},
      {"2024-05-10T21:00:00,5Z", k20240510T2100Z + 0.5},
      {"2024-05-10T23:00:00+02:00", k20240510T2100Z},
      {"2024-05-11T02:30:00+0530", k20240510T2100Z},
      {"2024-05-10T16:30:00-04:30", k20240510T2100Z},
      {"2024-05-11T11:00:00+14:00", k20240510T2100Z},
      {"2024-05-10T21:00:00-00:00", k20240510T2100Z},
      {"2001-01-01T00:00:00Z", 978307200},
      {"2024-02-29T00:00:00Z", 1709164800},
      {"2024-13-01T00:00:00Z", {}},
      {"2024-00-10T00:00:00Z", {}},
      {"2024-05-32T00:00:00Z", {}},
      {"2023-02-29T00:00:00Z", {}},
      {"1900-02-29T00:00:00Z", {}},         // a century is no leap year...
      {"2000-02-29T00:00:00Z", 951782400},  // ...unless divisible by 400
      {"0000-01-01T00:00:00Z", -62167219200},
      {"2024-05-10T24:00:00Z", {}},
      {"2024-05-10T21:60:00Z", {}},
      {"2024-05-10T21:00:60Z", {}},
      {"2024-05-10T21:00:00", {}},    // no zone
      {"2024-05-10T21:00:00.Z", {}},  // empty fraction
      {"2024-05-10T21:00:00Zjunk", {}},
      {"2024-05-10T21:00:00+24:00", {}},
      {"2024-05-10T21:00:00+02", {}},
      {"2024-05-10", {}},
      {"24-05-10T21:00:00Z", {}},
      {"2024/05/10T21:00:00Z", {}},
      {"2024-05-10t21:00:00z", {}},
      {"garbage", {}},
      {"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto date = parseISO8601(c.text);
    ASSERT_EQ(date.has_value(), c.unix.has_value());
    if (date) {
      EXPECT_EQ(date->unixSeconds(), *c.unix);
    }
  }
}

TEST(DateTest, ISO8601RoundTripsMilliseconds) {
  for (double seconds : {0.0, 0.001, 12.5, -3600.75, 737000000.123, 1e9 + 0.999}) {
    SCOPED_TRACE(seconds);
    const std::string text = toISO8601(Date{seconds});
    const auto back = parseISO8601(text);
    ASSERT_TRUE(back) << text;
    EXPECT_NEAR(back->secondsSinceReferenceDate, seconds, 5e-4);
    EXPECT_EQ(toISO8601(*back), text);
  }
}

}  // namespace
}  // namespace platform

#include "platform/foundation/DateFormatter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

namespace platform {
namespace {

TimeZone zone(const char* id) {
  const auto result = TimeZone::named(id);
  if (!result) ADD_FAILURE() << "unknown zone in test: " << id;
  return result.value_or(TimeZone::utc());
}

TEST(DateFormatterTest, FormatsWithTheFixedPatternInLocaleAndZone) {
  struct Case {
    const char* pattern;
    const char* locale;
    const char* zone;
    const char* instant;
    const char* expected;
  };
  const Case cases[] = {
      {"EEEE", "fr", "Europe/Paris", "2024-05-10T12:00:00Z", "vendredi"},
      {"EEEE", "de", "Europe/Berlin", "2024-05-10T12:00:00Z", "Freitag"},
      {"EEEE", "en_US", "UTC", "2024-05-10T12:00:00Z", "Friday"},
      // Near the date line the local day differs from the UTC one on either side.
      {"yyyy-MM-dd", "en_US_POSIX", "Pacific/Kiritimati", "2024-05-10T10:00:00Z", "2024-05-11"},
      {"yyyy-MM-dd", "en_US_POSIX", "Pacific/Kiritimati", "2024-05-10T09:59:59Z", "2024-05-10"},
      {"yyyy-MM-dd", "en_US_POSIX", "Pacific/Pago_Pago", "2024-05-10T10:59:59Z", "2024-05-09"},
      {"yyyy-MM-dd", "en_US_POSIX", "Pacific/Apia", "2011-12-30T10:00:00Z", "2011-12-31"},
      {"yyyy-MM-dd HH:mm", "en_US_POSIX", "Asia/Kolkata", "2024-12-31T18:30:00Z",
       "2025-01-01 00:00"},
      // The calendar is Gregorian whatever the locale prefers (Thai: Buddhist era).
      {"yyyy-MM-dd", "th_TH", "Asia/Bangkok", "2024-05-10T12:00:00Z", "2024-05-10"},
      // Unknown locales read as the root locale.
      {"yyyy-MM-dd", "xx_YY", "UTC", "2024-05-10T12:00:00Z", "2024-05-10"},
      {"EEEE d MMMM", "xx_YY", "UTC", "2024-05-10T12:00:00Z", "Fri 10 M05"},
      {"MMMM d", "en", "UTC", "2026-08-30T00:00:00Z", "August 30"},
      {"d MMMM", "fr-CA", "UTC", "2026-08-30T00:00:00Z", "30 août"},
      {"HH:mm:ss.SSS", "en_US_POSIX", "UTC", "2024-05-10T12:00:00.5Z", "12:00:00.500"},
      {"yyyy", "en@calendar=buddhist", "UTC", "2024-05-10T12:00:00Z", "2024"},
      {"'on' EEEE", "en_US", "UTC", "2024-05-10T12:00:00Z", "on Friday"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.pattern) + " " + c.locale + " " + c.zone);
    const DateFormatter formatter(c.pattern, Locale(c.locale), zone(c.zone));
    EXPECT_EQ(formatter.string(*parseISO8601(c.instant)), c.expected);
  }
}

// Local times and zone fields agree with the zone database's offsets, also where its rules
// changed after 2022 (instants from the published rules).
TEST(DateFormatterTest, FormatsWithTheZoneDatabaseOffsets) {
  struct Case {
    const char* pattern;
    const char* zone;
    const char* instant;
    const char* expected;
  };
  const Case cases[] = {
      {"HH:mm", "America/Mexico_City", "2024-07-01T12:00:00Z", "06:00"},
      {"HH:mm", "Africa/Cairo", "2024-07-01T12:00:00Z", "15:00"},
      {"HH:mm", "Africa/Cairo", "2024-04-25T21:59:59Z", "23:59"},
      {"HH:mm", "Africa/Cairo", "2024-04-25T22:00:00Z", "01:00"},
      {"HH:mm", "Asia/Almaty", "2024-07-01T12:00:00Z", "17:00"},
      {"HH:mm", "America/Nuuk", "2024-07-01T12:00:00Z", "11:00"},
      {"HH:mm", "America/Asuncion", "2025-07-01T12:00:00Z", "09:00"},
      {"HH:mm", "Europe/Berlin", "2024-07-01T12:00:00Z", "14:00"},
      {"HH:mm", "America/New_York", "2024-07-01T12:00:00Z", "08:00"},
      {"HH:mm", "Australia/Sydney", "2024-07-01T12:00:00Z", "22:00"},
      {"HH:mm", "Australia/Sydney", "2024-01-01T12:00:00Z", "23:00"},
      {"HH:mm", "Asia/Kolkata", "2024-07-01T12:00:00Z", "17:30"},
      {"HH:mm", "GMT+03:00", "2024-07-01T12:00:00Z", "15:00"},
      {"HH:mm", "America/New_York", "2100-07-01T12:00:00Z", "08:00"},
      {"yyyy-MM-dd", "Asia/Almaty", "2024-02-29T18:30:00Z", "2024-02-29"},
      // Zone fields: the offset, and the standard or daylight name that goes with it.
      {"HH:mm O", "America/Mexico_City", "2024-07-01T12:00:00Z", "06:00 GMT-6"},
      {"xxx", "America/Nuuk", "2024-07-01T12:00:00Z", "-01:00"},
      {"ZZZZ", "Asia/Almaty", "2024-07-01T12:00:00Z", "GMT+05:00"},
      {"zzzz", "America/Mexico_City", "2024-07-01T12:00:00Z", "Central Standard Time"},
      {"zzzz", "Europe/Berlin", "2024-07-01T12:00:00Z", "Central European Summer Time"},
      {"zzzz", "Europe/Dublin", "2024-07-01T12:00:00Z", "Irish Standard Time"},
      {"zzzz", "Europe/Dublin", "2024-01-01T12:00:00Z", "Greenwich Mean Time"},
      {"VV", "America/Mexico_City", "2024-07-01T12:00:00Z", "America/Mexico_City"},
      {"z", "GMT+03:00", "2024-07-01T12:00:00Z", "GMT+3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.pattern) + " " + c.zone + " " + c.instant);
    const DateFormatter formatter(c.pattern, Locale("en_US"), zone(c.zone));
    EXPECT_EQ(formatter.string(*parseISO8601(c.instant)), c.expected);
  }
}

// Formatters are shared within the process: ones that differ only in the pattern, the locale or
// the zone must still format apart, whichever is made first and from whichever thread.
TEST(DateFormatterTest, FormattersDifferingInOneInputFormatApart) {
  struct Case {
    const char* pattern;
    const char* locale;
    const char* zone;
    const char* expected;
  };
  const Case cases[] = {
      {"EEEE HH:mm", "en_US", "Europe/Berlin", "Saturday 00:30"},
      {"EEEE HH:mm", "en_US", "UTC", "Friday 22:30"},
      {"EEEE HH:mm", "fr", "UTC", "vendredi 22:30"},
      {"EEE HH:mm", "fr", "UTC", "ven. 22:30"},
      {"EEE HH:mm", "fr", "America/New_York", "ven. 18:30"},
  };
  const Date instant = *parseISO8601("2024-05-10T22:30:00Z");
  auto mismatches = [&](bool backwards) {
    int count = 0;
    for (size_t i = 0; i < std::size(cases); ++i) {
      const Case& c = cases[backwards ? std::size(cases) - 1 - i : i];
      const DateFormatter formatter(c.pattern, Locale(c.locale), zone(c.zone));
      if (formatter.string(instant) != c.expected) {
        ADD_FAILURE() << c.pattern << " " << c.locale << " " << c.zone << ": "
                      << formatter.string(instant);
        ++count;
      }
    }
    return count;
  };
  EXPECT_EQ(mismatches(false), 0);
  EXPECT_EQ(mismatches(true), 0);
  std::vector<std::thread> threads;
  std::vector<int> failures(4, 0);
  for (size_t t = 0; t < failures.size(); ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 20; ++round) failures[t] += mismatches(t % 2 == 1);
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(failures, std::vector<int>(4, 0));
}

TEST(DateFormatterTest, InstantThatIsNotFiniteGivesEmptyText) {
  const DateFormatter formatter("yyyy", Locale("en"), TimeZone::utc());
  EXPECT_EQ(formatter.string(Date{std::nan("")}), "");
  EXPECT_EQ(formatter.string(Date{1e300}), "");
}

TEST(DateFormatterTest, GarbageLocaleIdentifierFallsBackToRoot) {
  for (const std::string& identifier :
       {std::string(500, '@'), std::string(300, '\xff'), std::string("a@b=c@d"), std::string()}) {
    SCOPED_TRACE(identifier);
    const DateFormatter formatter("yyyy-MM-dd", Locale(identifier), TimeZone::utc());
    EXPECT_EQ(formatter.string(Date{0}), "2001-01-01");
    EXPECT_EQ(localizedDatePattern("yMd", Locale(identifier)), "y-M-d");
  }
}

TEST(DateFormatterTest, LocalizedDatePatternForTemplate) {
  struct Case {
    const char* skeleton;
    const char* locale;
    const char* expected;  // nullptr: none
  };
  const Case cases[] = {
      {"MMMMd", "en", "MMMM d"},    {"MMMMd", "fr", "d MMMM"},  {"MMMMd", "fr-CA", "d MMMM"},
      {"MMMMd", "ja", "M月d日"},    {"MMMMd", "de", "d. MMMM"}, {"MMMMd", "en-EN", "MMMM d"},
      {"MMMMd", "xx_YY", "MMMM d"}, {"yMd", "xx_YY", "y-M-d"},  // root, not the environment's
      {"yMd", "en_US", "M/d/y"},    {"dMMMM", "en", "MMMM d"},  {"", "en", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.skeleton) + " " + c.locale);
    EXPECT_EQ(localizedDatePattern(c.skeleton, Locale(c.locale)).value_or("none"),
              c.expected ? c.expected : "none");
  }
}

}  // namespace
}  // namespace platform

/*
 * Holds the ephemeris functions to almanac figures from 2024 and 2025, with tolerances fitted to
 * how fast the body moves, and to properties that need no reference, such as phase order, range
 * limits and refusals. ISO strings become dates through at(), and differences are measured by
 * helpers that ignore sign and, for angles, the wrap at 360 degrees. Stations are not returned by
 * the library, so station() locates them by bisecting on the sign of longitudeRate(). The tests
 * share only constants and helpers, so their order does not matter.
 */
#include "platform/astronomy/Astronomy.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace platform::astronomy {
namespace {

// A string that does not parse records a failure and yields a default Date, so the caller carries
// on. ASSERT_TRUE cannot be used here because it needs a function returning void.
Date at(const std::string& iso) {
  const auto date = parseISO8601(iso);
  EXPECT_TRUE(date) << iso;
  return date.value_or(Date{});
}

double minutesBetween(Date a, Date b) { return std::abs(a.secondsSince(b)) / 60; }

// The remainder lies within -180...180, so 359.9 and 0.1 come out 0.2 apart, not 359.8. The
// equinox check needs this, since a Sun just short of 0 reads as almost 360.
double angleBetween(double a, double b) { return std::abs(std::remainder(a - b, 360.0)); }

// Instants of the principal phases as the almanacs publish them (to the minute).
struct PublishedPhase {
  LunarPhase phase;
  const char* instant;
};
// The first four rows are consecutive and cover the four kinds of phase once.
constexpr PublishedPhase kPublishedPhases[] = {
    {LunarPhase::lastQuarter, "2024-01-04T03:30:00Z"},
    {LunarPhase::newMoon, "2024-01-11T11:57:00Z"},
    {LunarPhase::firstQuarter, "2024-01-18T03:53:00Z"},
    {LunarPhase::fullMoon, "2024-01-25T17:54:00Z"},
    {LunarPhase::newMoon, "2024-04-08T18:21:00Z"},
    {LunarPhase::fullMoon, "2024-09-18T02:34:00Z"},
    {LunarPhase::fullMoon, "2025-03-14T06:55:00Z"},
    {LunarPhase::newMoon, "2025-03-29T10:58:00Z"},
};

TEST(AstronomyTest, PrincipalPhasesAgreeWithPublishedInstants) {
  for (const PublishedPhase& published : kPublishedPhases) {
    const Date expected = at(published.instant);
    // A window of four days holds only the phase asked for (quarters are 7.4 days apart).
    const auto phases =
        principalPhases(expected.addingSeconds(-2 * 86400), expected.addingSeconds(2 * 86400));
    ASSERT_TRUE(phases) << phases.error();
    ASSERT_EQ(phases->size(), 1u) << published.instant;
    EXPECT_EQ(phases->front().phase, published.phase) << published.instant;
    // Two minutes leave room for the rounding of the published minute on top of the computation's
    // own error.
    EXPECT_LT(minutesBetween(phases->front().date, expected), 2.0) << published.instant;
  }
}

TEST(AstronomyTest, PhasesOfAMonthComeInOrderAndWithinTheRange) {
  const Date from = at("2024-01-01T00:00:00Z");
  const Date to = at("2024-03-01T00:00:00Z");
  const auto phases = principalPhases(from, to);
  ASSERT_TRUE(phases) << phases.error();
  // Jan 4 last quarter ... Feb 24 full moon: eight phases in two months.
  ASSERT_EQ(phases->size(), 8u);
  EXPECT_EQ(phases->front().phase, LunarPhase::lastQuarter);
  // Starts at 1 so that there is a predecessor to compare with. LunarPhase is declared in cycle
  // order, so a last quarter (3) must be followed by (3 + 1) % 4 = 0, a new moon.
  for (size_t i = 1; i < phases->size(); ++i) {
    EXPECT_GT(phases->at(i).date, phases->at(i - 1).date);
    // Each phase follows the one before it in the cycle, 6 to 9 days later.
    EXPECT_EQ(static_cast<int>(phases->at(i).phase),
              (static_cast<int>(phases->at(i - 1).phase) + 1) % 4);
    const double days = phases->at(i).date.secondsSince(phases->at(i - 1).date) / 86400;
    EXPECT_GT(days, 6.0);
    EXPECT_LT(days, 9.0);
  }
  // The range is half open: a phase exactly at the start would count, one exactly at the end would
  // not.
  for (const PhaseInstant& phase : *phases) {
    EXPECT_GE(phase.date, from);
    EXPECT_LT(phase.date, to);
  }
}

TEST(AstronomyTest, PreviousNewMoonStartsTheLunation) {
  const Date newMoon =
      principalPhases(at("2024-01-10T00:00:00Z"), at("2024-01-13T00:00:00Z"))->front().date;
  // Exact equality holds because principalPhases samples on a fixed half-day grid, so both calls
  // bisect the same interval. It also shows that a new moon belongs to the lunation it opens.
  EXPECT_EQ(previousNewMoon(newMoon), newMoon);
  // The next new moon comes about 29.5 days after January 11, late on February 9, so midnight
  // still lies in the old lunation.
  EXPECT_EQ(previousNewMoon(at("2024-02-09T00:00:00Z")), newMoon);
  const auto before = previousNewMoon(newMoon.addingSeconds(-60));
  ASSERT_TRUE(before);
  EXPECT_NEAR(newMoon.secondsSince(*before) / 86400, 29.5, 0.5);
}

// The Moon's tropical longitude at published phases (the Sun's, or opposite it, to the arcminute).
TEST(AstronomyTest, MoonLongitudeAndSignAtPublishedPhases) {
  struct Case {
    const char* instant;
    double longitude;
    int sign;
  } cases[] = {
      {"2024-01-11T11:57:00Z", 290.0 + 44.0 / 60, 10},  // 20°44' Capricorn
      {"2024-04-08T18:21:00Z", 19.0 + 24.0 / 60, 1},    // 19°24' Aries
      {"2024-09-18T02:34:00Z", 355.0 + 41.0 / 60, 12},  // 25°41' Pisces
      {"2025-03-14T06:55:00Z", 173.0 + 57.0 / 60, 6},   // 23°57' Virgo
  };
  for (const Case& c : cases) {
    const auto moon = moonLongitude(at(c.instant));
    ASSERT_TRUE(moon) << c.instant;
    // The Moon covers about half a degree an hour, so 0.05° is some six minutes of its motion.
    EXPECT_LT(angleBetween(*moon, c.longitude), 0.05) << c.instant << " " << *moon;
    EXPECT_EQ(zodiacSign(*moon), c.sign) << c.instant;
  }
}

// The Sun's apparent longitude passes 0° and 90° at the published equinox and solstice.
TEST(AstronomyTest, SunLongitudeAtPublishedEquinoxAndSolstice) {
  struct Case {
    const char* instant;
    double longitude;
  } cases[] = {{"2024-03-20T03:06:00Z", 0}, {"2024-06-20T20:51:00Z", 90}};
  for (const Case& c : cases) {
    const auto sun = longitude(Body::sun, at(c.instant));
    ASSERT_TRUE(sun);
    // The Sun moves 0.04° an hour: 0.003° is about four minutes.
    EXPECT_LT(angleBetween(*sun, c.longitude), 0.003) << c.instant << " " << *sun;
  }
}

// Finds where the longitude rate changes sign between a and b, to the minute.
Date station(Body body, Date a, Date b) {
  // Both ends need a rate, and the interval must hold a single sign change. The sign at a is kept
  // so that one loop serves turns to retrograde and turns to direct.
  const bool slowingDown = *longitudeRate(body, a) > 0;
  while (b.secondsSince(a) > 60) {
    const Date middle{(a.secondsSinceReferenceDate + b.secondsSinceReferenceDate) / 2};
    // The middle still has the starting sign, so the station lies later. Five days (432000 s)
    // shrink to about 53 s after 13 halvings.
    if ((*longitudeRate(body, middle) > 0) == slowingDown) {
      a = middle;
    } else {
      b = middle;
    }
  }
  return a;
}

TEST(AstronomyTest, MercuryStationsOfApril2024AgreeWithPublishedOnes) {
  const Date retrograde =
      station(Body::mercury, at("2024-03-30T00:00:00Z"), at("2024-04-04T00:00:00Z"));
  const Date direct =
      station(Body::mercury, at("2024-04-23T00:00:00Z"), at("2024-04-28T00:00:00Z"));
  // Published to the minute; a station is flat, so the almanacs' own figures differ by minutes.
  EXPECT_LT(minutesBetween(retrograde, at("2024-04-01T22:14:00Z")), 30.0);
  EXPECT_LT(minutesBetween(direct, at("2024-04-25T12:54:00Z")), 30.0);
  // Published places: 27°13' and 15°58' Aries.
  EXPECT_LT(angleBetween(*longitude(Body::mercury, retrograde), 27.0 + 13.0 / 60), 0.05);
  // Longitude barely changes around a station, so a time error of some minutes hardly affects
  // these places.
  EXPECT_LT(angleBetween(*longitude(Body::mercury, direct), 15.0 + 58.0 / 60), 0.05);
  // April 12 lies between the two stations, when Mercury is retrograde; May 12 lies after both.
  EXPECT_LT(*longitudeRate(Body::mercury, at("2024-04-12T00:00:00Z")), 0);
  EXPECT_GT(*longitudeRate(Body::mercury, at("2024-05-12T00:00:00Z")), 0);
}

// Published ingresses: Mars into Capricorn 2024-01-04 14:58 UTC, Pluto into Aquarius 2024-01-21
// 00:50 UTC.
TEST(AstronomyTest, PlanetsReachTheirSignBoundariesAtPublishedIngresses) {
  struct Case {
    Body body;
    const char* instant;
    double boundary;
    double tolerance;  // about ten minutes of the planet's motion
  } cases[] = {{Body::mars, "2024-01-04T14:58:00Z", 270, 0.006},
               {Body::pluto, "2024-01-21T00:50:00Z", 300, 0.0002}};
  for (const Case& c : cases) {
    const auto where = longitude(c.body, at(c.instant));
    ASSERT_TRUE(where);
    EXPECT_LT(angleBetween(*where, c.boundary), c.tolerance) << bodyName(c.body) << " " << *where;
  }
}

TEST(AstronomyTest, EveryBodyHasALongitudeAndTheSunNeverGoesBack) {
  for (int day = 0; day < 365; day += 7) {
    const Date date = at("2024-01-01T00:00:00Z").addingSeconds(day * 86400.0);
    for (Body body : kBodies) {
      const auto value = longitude(body, date);
      ASSERT_TRUE(value) << bodyName(body);
      EXPECT_GE(*value, 0);
      EXPECT_LT(*value, 360);
    }
    // The band of 0.95 to 1.03 degrees a day spans the Sun's yearly variation and excludes zero,
    // so passing it also proves forward motion.
    EXPECT_NEAR(*longitudeRate(Body::sun, date), 0.99, 0.04);
  }
}

TEST(AstronomyTest, InstantsOutsideTheSupportedYearsHaveNoAnswer) {
  const Date nan{std::numeric_limits<double>::quiet_NaN()};
  const Date infinite{std::numeric_limits<double>::infinity()};
  const Date early = at("1850-01-01T00:00:00Z");
  const Date late = at("2300-01-01T00:00:00Z");
  for (Date date : {nan, infinite, early, late}) {
    EXPECT_FALSE(moonLongitude(date));
    EXPECT_FALSE(moonElongation(date));
    EXPECT_FALSE(longitude(Body::mars, date));
    EXPECT_FALSE(longitudeRate(Body::mars, date));
    EXPECT_FALSE(previousNewMoon(date));
    // The end is a valid date, so the refusal can only come from the start.
    EXPECT_FALSE(principalPhases(date, at("2024-01-01T00:00:00Z")));
  }
}

TEST(AstronomyTest, ReversedOrOverlongRangesAreRefused) {
  const auto reversed = principalPhases(at("2024-02-01T00:00:00Z"), at("2024-01-01T00:00:00Z"));
  ASSERT_FALSE(reversed);
  // The message is checked so that a refusal for another reason does not pass.
  EXPECT_NE(reversed.error().find("ends before"), std::string::npos);
  // Twenty years are 7305 days, above the 3700 allowed, while both ends lie in supported years.
  EXPECT_FALSE(principalPhases(at("2000-01-01T00:00:00Z"), at("2020-01-01T00:00:00Z")));
  // Equal ends are not reversed: the call succeeds with an empty list.
  const auto empty = principalPhases(at("2024-01-01T00:00:00Z"), at("2024-01-01T00:00:00Z"));
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->empty());
}

TEST(AstronomyTest, ZodiacSignsOfLongitudes) {
  // A boundary belongs to the sign it opens, so 30 gives 2. Values outside the circle wrap first:
  // -1 becomes 359 and gives 12, 725 becomes 5 and gives 1.
  struct Case {
    double longitude;
    int sign;
  } cases[] = {{0, 1},   {29.999, 1}, {30, 2},
               {185, 7}, {359.9, 12}, {360, 1},
               {-1, 12}, {725, 1},    {std::numeric_limits<double>::quiet_NaN(), 0}};
  for (const Case& c : cases) EXPECT_EQ(zodiacSign(c.longitude), c.sign) << c.longitude;
}

}  // namespace
}  // namespace platform::astronomy

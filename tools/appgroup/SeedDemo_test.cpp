#include "tools/appgroup/SeedDemo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "platform/astronomy/Astronomy.h"
#include "platform/bundle/Bundle.h"
#include "platform/foundation/ScopedEnvironment.h"
#include "platform/foundation/TemporaryDirectory.h"

namespace nivora::tools::demo {
namespace {

namespace fs = std::filesystem;
using platform::Date;
using platform::TimeZone;

// An ASSERT cannot be used in a function that returns a value, so a bad string records a failure
// here and the test goes on with a default Date.
Date at(const std::string& iso) {
  const auto date = platform::parseISO8601(iso);
  EXPECT_TRUE(date) << iso;
  return date.value_or(Date{});
}

TimeZone zone(const char* identifier) {
  const auto named = TimeZone::named(identifier);
  EXPECT_TRUE(named) << identifier;
  return named.value_or(TimeZone::utc());
}

std::vector<WidgetCalendarData> week(const char* first, const char* zoneName, int days = 7) {
  auto sky = computeSky(*parseLocalDay(first), days, zone(zoneName));
  EXPECT_TRUE(sky) << sky.error();
  return sky ? calendarDays(*sky, englishNames()) : std::vector<WidgetCalendarData>{};
}

TEST(SeedDemoTest, LocalDaysParseOnlyWhenReal) {
  // The cases pin three rules: the day must exist (29 February in 2024 but not in 2023), the year
  // must lie from 1901 to 2198, and the text must have exactly the padded form. "+024-01-08" has
  // the right length, so a length check alone would let it through.
  struct Case {
    const char* text;
    bool valid;
  } cases[] = {{"2024-01-08", true},   {"2024-02-29", true},  {"1901-01-01", true},
               {"2198-12-31", true},   {"2023-02-29", false}, {"2024-04-31", false},
               {"2024-13-01", false},  {"2024-00-10", false}, {"2024-1-08", false},
               {"2024-01-08x", false}, {"1900-06-01", false}, {"2199-01-01", false},
               {"2024/01/08", false},  {"+024-01-08", false}, {"", false}};
  for (const Case& c : cases) {
    const auto day = parseLocalDay(c.text);
    EXPECT_EQ(day.has_value(), c.valid) << c.text;
    if (day) {
      // Label is the inverse of the parser: an accepted text must come back unchanged.
      EXPECT_EQ(label(*day), c.text);
    }
  }
  // October, November and December have 31 + 30 + 31 = 92 days, so 92 days from 1 October just
  // fill 2198 and from 2 October they spill over. The transits' length counts even though one day
  // is asked for.
  EXPECT_TRUE(fitsYears({2198, 10, 1}, 1));
  EXPECT_FALSE(fitsYears({2198, 10, 2}, 1)) << "the transits' 92 days end in 2199";
  // Here the requested length decides: 400 days from 1 January run past the 365 days of 2198.
  EXPECT_FALSE(fitsYears({2198, 1, 1}, 400));
  // 2024 is a leap year, so two days on from 28 February pass the 29th and land on 1 March.
  EXPECT_EQ(addingDays(LocalDay{2024, 2, 28}, 2), (LocalDay{2024, 3, 1}));
  EXPECT_EQ(addingDays(LocalDay{2024, 1, 1}, -1), (LocalDay{2023, 12, 31}));
  // 2024-01-08 20:00 UTC is already the 9th in Brisbane (UTC+10) and still the 8th in UTC.
  EXPECT_EQ(localDayOf(at("2024-01-08T20:00:00Z"), zone("Australia/Brisbane")),
            (LocalDay{2024, 1, 9}));
  EXPECT_EQ(localDayOf(at("2024-01-08T20:00:00Z"), TimeZone::utc()), (LocalDay{2024, 1, 8}));
}

// The new moon of 2024-01-11 11:57 UTC is 21:57 of the same date in Brisbane: lunar day 1 begins
// with the first local day that starts after it, in both zones the 12th.
TEST(SeedDemoTest, LunarDaysRestartAfterTheNewMoonInEveryZone) {
  struct Case {
    const char* zone;
    std::vector<int64_t> moonDays;
  } cases[] = {
      {"UTC", {27, 28, 29, 30, 1, 2, 3}},
      // Each day starts ten hours earlier, so before the new moon the count is one lower.
      {"Australia/Brisbane", {26, 27, 28, 29, 1, 2, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zone);
    const std::vector<WidgetCalendarData> days = week("2024-01-08", c.zone);
    // The checks below index up to days[4], so a short or empty week has to end the test here.
    ASSERT_EQ(days.size(), 7u);
    std::vector<int64_t> moonDays;
    for (const WidgetCalendarData& day : days) moonDays.push_back(day.moonDay);
    EXPECT_EQ(moonDays, c.moonDays);
    // Index 3 is 11 January, the day that holds the new moon. Its title and picture already say
    // new moon, while its lunar day is still the old count (30 in UTC, 29 in Brisbane) because the
    // day began before the instant.
    EXPECT_EQ(days[3].moonPhaseTitle, "New Moon");
    EXPECT_EQ(days[3].moonPhaseImageNum, 30);
    EXPECT_EQ(days[4].moonPhaseTitle, "Waxing Crescent");
    EXPECT_EQ(days[2].moonPhaseTitle, "Waning Crescent");
    for (size_t i = 0; i < days.size(); ++i) {
      // Local midnights written as UTC wall clocks: the same numbers in every zone.
      const Date midnight = at("2024-01-08T00:00:00Z").addingSeconds(86400.0 * i);
      EXPECT_EQ(days[i].from, midnight);
      // The end is the last second of the day, 23:59:59, not the next midnight: 86400 - 1 = 86399.
      EXPECT_EQ(days[i].to, midnight.addingSeconds(86399));
      EXPECT_EQ(days[i].date, label(addingDays(LocalDay{2024, 1, 8}, static_cast<int64_t>(i))));
    }
  }
}

// The full moon of 2024-01-25 17:54 UTC falls on the 25th in UTC and Los Angeles, on the 26th in
// Brisbane (03:54).
TEST(SeedDemoTest, PrincipalPhasesNameTheLocalDayHoldingTheirInstant) {
  // The week starts on the 22nd, so index 3 is the 25th and index 4 the 26th. In Los Angeles the
  // instant is 09:54 on the 25th.
  struct Case {
    const char* zone;
    size_t fullMoonIndex;
  } cases[] = {{"UTC", 3}, {"America/Los_Angeles", 3}, {"Australia/Brisbane", 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zone);
    const std::vector<WidgetCalendarData> days = week("2024-01-22", c.zone);
    ASSERT_EQ(days.size(), 7u);
    for (size_t i = 0; i < days.size(); ++i) {
      const bool full = i == c.fullMoonIndex;
      EXPECT_EQ(days[i].moonPhaseTitle,
                full ? "Full Moon" : (i < c.fullMoonIndex ? "Waxing Gibbous" : "Waning Gibbous"))
          << days[i].date;
      // Comparing two booleans checks both directions: the full moon's day must have picture 15
      // and no other day of the week may have it.
      EXPECT_EQ(days[i].moonPhaseImageNum == 15, full) << days[i].date;
    }
  }
}

TEST(SeedDemoTest, PicturesFollowTheLunationAndSignsTheMoonsLongitude) {
  const TimeZone brisbane = zone("Australia/Brisbane");
  // Sixty days span two lunations of about 29.5 days, so the run passes through the restart of the
  // count more than once.
  const std::vector<WidgetCalendarData> days = week("2024-01-01", "Australia/Brisbane", 60);
  ASSERT_EQ(days.size(), 60u);
  const std::vector<std::string> signs = englishNames().signs;
  // Zero lies outside the pictures' range of 1 to 30 and marks that there is no day before the
  // first one to compare with.
  int64_t previousPicture = 0;
  for (const WidgetCalendarData& day : days) {
    SCOPED_TRACE(day.date);
    EXPECT_GE(day.moonDay, 1);
    EXPECT_LE(day.moonDay, 30);
    EXPECT_GE(day.moonPhaseImageNum, 1);
    EXPECT_LE(day.moonPhaseImageNum, 30);
    // One picture on from the last each day, or two, or back to the start after a new moon.
    if (previousPicture != 0 && previousPicture != 30) {
      // A difference of 0 is accepted too, so a picture may repeat. After picture 30 nothing is
      // compared, since going on to 1 would be a step of -29.
      EXPECT_GE(day.moonPhaseImageNum - previousPicture, 0);
      EXPECT_LE(day.moonPhaseImageNum - previousPicture, 2);
    }
    previousPicture = day.moonPhaseImageNum;
    // The sign of the Moon at the local day's start.
    const Date localStart = day.from.addingSeconds(-brisbane.secondsFromGMT(day.from));
    const auto longitude = platform::astronomy::moonLongitude(localStart);
    ASSERT_TRUE(longitude);
    // Signs are 30 degrees wide and numbered from 1: a longitude of 250 gives floor(8.33) + 1 = 9,
    // which is index 8 in the list of names.
    EXPECT_EQ(day.zodiacNumber, static_cast<int64_t>(std::floor(*longitude / 30)) + 1);
    EXPECT_EQ(day.zodiac, signs.at(day.zodiacNumber - 1));
  }
}

TEST(SeedDemoTest, DayCountsOutsideTheirBoundsAreRefused) {
  for (int days : {0, -1, kMaxDays + 1}) {
    EXPECT_FALSE(computeSky({2024, 1, 8}, days, TimeZone::utc())) << days;
  }
}

// Points NIVORA_RESOURCES at a scratch folder, so the tests decide which string tables exist. The
// variable is set from scratch_.path(), so scratch_ has to stay declared first; members are
// destroyed in reverse, so the environment guard goes before the folder.
class SeedDemoResourcesTest : public ::testing::Test {
 protected:
  void writeTable(const std::string& folder, const std::string& text) {
    fs::create_directories(scratch_.path() / (folder + ".lproj"));
    // The stream is a temporary, flushed and closed at the end of this statement, so the table is
    // complete before displayNames reads it.
    std::ofstream(scratch_.path() / (folder + ".lproj") / "Localizable.strings") << text;
  }
  platform::ScopedTemporaryDirectory scratch_{"nivora-seed-demo"};
  platform::ScopedEnvironment resources_{"NIVORA_RESOURCES", scratch_.path().c_str()};
};

TEST_F(SeedDemoResourcesTest, NamesAreLocalisedOnlyWhereTheTableHasTheWholeSet) {
  std::string signs;
  const char* german[] = {"Widder", "Stier",    "Zwillinge", "Krebs",     "Löwe",       "Jungfrau",
                          "Waage",  "Skorpion", "Schütze",   "Steinbock", "Wassermann", "Fische"};
  const char* allKeys[] = {"aries", "taurus",  "gemini",      "cancer",    "leo",      "virgo",
                           "libra", "scorpio", "sagittarius", "capricorn", "aquarius", "pisces"};
  for (int i = 0; i < 12; ++i) {
    signs += std::string("\"zodiacs_") + allKeys[i] + "\" = \"" + german[i] + "\";\n";
  }
  writeTable("de", signs);
  writeTable("en", "\"zodiacs_pisces\" = \"Fish\";\n");
  writeTable("fr-CA", "\"moon_phase_new_moon\" = \"Nouvelle lune\";\n" + signs);

  const DisplayNames de = displayNames("de");
  EXPECT_EQ(de.signs.at(0), "Widder");
  EXPECT_EQ(de.signs.at(11), "Fische");
  EXPECT_EQ(de.phases, englishNames().phases) << "no phase names in the table";

  // Only one sign in the table: the whole set stays English rather than mixed.
  EXPECT_EQ(displayNames("en").signs, englishNames().signs);
  // "fr" reads the fr-CA folder; a lone phase name does not make a set.
  EXPECT_EQ(displayNames("fr").signs.at(4), "Löwe");
  EXPECT_EQ(displayNames("fr").phases, englishNames().phases);
  // Unknown codes and missing folders give English.
  EXPECT_EQ(displayNames("ja").signs, englishNames().signs);
  EXPECT_EQ(displayNames("ko").signs, englishNames().signs);

  const auto sky = computeSky({2024, 1, 8}, 3, TimeZone::utc());
  ASSERT_TRUE(sky) << sky.error();
  const std::vector<WidgetCalendarData> days = calendarDays(*sky, de);
  EXPECT_EQ(days.front().zodiac, "Schütze");
  EXPECT_EQ(days.front().zodiacNumber, 9);
}

// The pointer refers into the list, so the list must outlive it; an id that is not there gives
// null, which callers assert against before reading fields.
const WidgetTransitData* find(const std::vector<WidgetTransitData>& list, const std::string& id) {
  for (const WidgetTransitData& transit : list) {
    if (transit.id == id) return &transit;
  }
  return nullptr;
}

TEST(SeedDemoTest, TransitsHoldMercurysApril2024RetrogradeAndIngresses) {
  const auto sky = computeSky({2024, 3, 15}, 30, TimeZone::utc());
  ASSERT_TRUE(sky) << sky.error();
  const auto list = std::optional(transits(*sky, *demoTexts("en")));

  const WidgetTransitData* retrograde = find(*list, "mercury-retrograde-2024-04-01");
  ASSERT_NE(retrograde, nullptr);
  EXPECT_EQ(retrograde->title, "Mercury Retrograde");
  EXPECT_EQ(retrograde->subtitle, "In Aries until 25 Apr");
  EXPECT_EQ(retrograde->planetAssetNames, std::vector<std::string>{"PlanetObject_mercury"});
  // Published: stations 2024-04-01 22:14 and 2024-04-25 12:54 UTC.
  EXPECT_NEAR(retrograde->eventStartsAt.secondsSince(at("2024-04-01T22:14:00Z")), 0, 30 * 60);
  EXPECT_NEAR(retrograde->eventFinishAt.secondsSince(at("2024-04-25T12:54:00Z")), 0, 30 * 60);
  EXPECT_EQ(retrograde->startsAt, at("2024-04-01T00:00:00Z"));
  EXPECT_EQ(retrograde->finishAt, at("2024-04-26T00:00:00Z"));

  // Mars entered Aries on 2024-04-30 (about 15:30 UTC), for a stay until 9 June.
  const WidgetTransitData* mars = find(*list, "mars-enters-aries-2024-04-30");
  ASSERT_NE(mars, nullptr);
  EXPECT_EQ(mars->title, "Mars in Aries");
  EXPECT_EQ(mars->planetAssetNames, std::vector<std::string>{"PlanetObject_mars"});
  EXPECT_NEAR(mars->eventStartsAt.secondsSince(at("2024-04-30T15:30:00Z")), 0, 60 * 60);
  EXPECT_EQ(mars->subtitle, "Until 9 Jun");

  std::set<std::string> ids;
  const fs::path assets = platform::Bundle::resourcesDirectory() / "Assets";
  for (const WidgetTransitData& transit : *list) {
    SCOPED_TRACE(transit.id);
    EXPECT_TRUE(ids.insert(transit.id).second) << "ids are unique";
    EXPECT_LT(transit.startsAt, transit.finishAt);
    EXPECT_LT(transit.eventStartsAt, transit.eventFinishAt);
    EXPECT_EQ(std::fmod(transit.startsAt.secondsSinceReferenceDate, 86400), 0) << "UTC days";
    EXPECT_EQ(std::fmod(transit.finishAt.secondsSinceReferenceDate, 86400), 0) << "UTC days";
    ASSERT_EQ(transit.planetAssetNames.size(), 1u);
    EXPECT_TRUE(fs::exists(assets / (transit.planetAssetNames[0] + ".svg")));
    EXPECT_EQ(transit.title.find("Sun"), std::string::npos);
    EXPECT_EQ(transit.title.find("Moon"), std::string::npos);
  }
  // Every day of the range (at least kTransitDays) has a transit to show.
  for (int day = 0; day < kTransitDays; ++day) {
    const Date dayStart = at("2024-03-15T00:00:00Z").addingSeconds(86400.0 * day);
    const bool offered = std::any_of(list->begin(), list->end(), [&](const WidgetTransitData& t) {
      return t.startsAt < dayStart.addingSeconds(86400) && t.finishAt > dayStart;
    });
    EXPECT_TRUE(offered) << platform::toISO8601(dayStart);
  }
}

TEST(SeedDemoTest, AffirmationsHaveDistinctColoursAndTheirPictures) {
  const std::vector<WidgetAffirmationModel> offline = affirmations(std::nullopt, *demoTexts("en"));
  ASSERT_EQ(offline.size(), static_cast<size_t>(kAffirmationCount));
  std::set<std::string> colours;
  std::set<std::string> texts;
  for (size_t i = 0; i < offline.size(); ++i) {
    const WidgetAffirmationModel& record = offline[i];
    colours.insert(record.widgetColor);
    texts.insert(record.text);
    EXPECT_EQ(record.imageName,
              std::string(kNoPicturesBase) + "/" + affirmationPictureName(static_cast<int>(i) + 1));
  }
  EXPECT_EQ(colours.size(), offline.size());
  EXPECT_EQ(texts.size(), offline.size());
  EXPECT_EQ(affirmationPictureName(1), "affirmation-01.png");
  EXPECT_EQ(affirmations("http://127.0.0.1:8080/pictures/", *demoTexts("en"))[9].imageName,
            "http://127.0.0.1:8080/pictures/affirmation-10.png");
}

// Each language's own grammar: cases and merged articles (German, Russian), elision (Italian),
// ordinals (French), particles after a final consonant or none (Korean).
TEST(SeedDemoTest, TransitTextsFollowEachLanguagesGrammar) {
  namespace astro = platform::astronomy;
  const Date feb2 = at("2025-02-02T12:00:00Z"), apr8 = at("2025-04-08T12:00:00Z"),
             mar1 = at("2025-03-01T12:00:00Z");
  struct Case {
    const char* code;
    bool stress;
    std::string text;
    std::string expected;
  };
  const auto t = [](const char* code, bool stress = false) { return demoTexts(code, stress); };
  const Case cases[] = {
      {"en", false, t("en")->ingressTitle(astro::Body::mars, 1), "Mars in Aries"},
      {"en", false, t("en")->inSignUntil(3, apr8), "In Gemini until 8 Apr"},
      {"de", false, t("de")->ingressTitle(astro::Body::venus, 12), "Venus in den Fischen"},
      {"de", false, t("de")->inSignUntil(5, apr8), "Im Löwen bis 8. Apr."},
      {"de", true, t("de", true)->retrogradeTitle(astro::Body::venus),
       "♀ Rückläufigkeitsphase der Venus"},
      {"ru", false, t("ru")->ingressTitle(astro::Body::mars, 5), "Марс во Льве"},
      {"ru", false, t("ru")->retrogradeTitle(astro::Body::venus), "Ретроградная Венера"},
      {"ru", false, t("ru")->since(feb2), "Со 2 февр."},
      {"ru", false, t("ru")->inSignUntil(10, apr8), "В Козероге до 8 апр."},
      {"ru", true, t("ru", true)->ingressTitle(astro::Body::mercury, 9),
       "☿ Меркурий входит в знак Стрельца ♐"},
      {"it", false, t("it")->until(apr8), "Fino all’8 apr"},
      {"it", false, t("it")->retrogradeTitle(astro::Body::venus), "Venere retrograda"},
      {"fr", false, t("fr")->since(mar1), "Depuis le 1er mars"},
      {"fr", true, t("fr", true)->ingressTitle(astro::Body::venus, 6),
       "♀ Vénus entre dans le signe de la Vierge ♍"},
      {"ko", true, t("ko", true)->ingressTitle(astro::Body::venus, 12),
       "♀ 금성이 물고기자리로 들어갑니다 ♓"},
      {"ko", false, t("ko")->until(apr8), "4월 8일까지"},
      {"zht", false, t("zht")->ingressTitle(astro::Body::mercury, 10), "水星進入摩羯座"},
      {"pt", false, t("pt")->until(feb2), "Até 2 de fev."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.code) + (c.stress ? " --stress" : ""));
    EXPECT_EQ(c.text, c.expected);
  }
}

TEST(SeedDemoTest, EveryLanguageWritesItsOwnAffirmationsAndTheStressSetIsHarder) {
  const std::vector<std::string> english = demoTexts("en")->affirmations();
  for (const char* code : {"en", "fr", "de", "es", "it", "ru", "ko", "zh", "zht", "pt"}) {
    SCOPED_TRACE(code);
    const std::vector<std::string> plain = demoTexts(code)->affirmations();
    ASSERT_EQ(plain.size(), static_cast<size_t>(kAffirmationCount));
    EXPECT_EQ(std::set<std::string>(plain.begin(), plain.end()).size(), plain.size());
    if (std::string_view(code) != "en") {
      EXPECT_NE(plain[3], english[3]);
    }
    const std::vector<std::string> stress = demoTexts(code, true)->affirmations();
    ASSERT_EQ(stress.size(), plain.size());
    EXPECT_NE(stress[0].find('\n'), std::string::npos);
    EXPECT_NE(stress[0].find("🌕"), std::string::npos);
    EXPECT_NE(stress[0].find("שָׁלוֹם"), std::string::npos);
    EXPECT_GT(stress[0].size(), plain[0].size());
  }
  EXPECT_EQ(demoTexts("ja")->affirmations(), english) << "unknown codes write English";
}

}  // namespace
}  // namespace nivora::tools::demo

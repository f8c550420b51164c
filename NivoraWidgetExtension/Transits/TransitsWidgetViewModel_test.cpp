#include "NivoraWidgetExtension/Transits/TransitsWidgetViewModel.h"

#include <gtest/gtest.h>

#include "NivoraWidgetExtension/Localization.h"
#include "NivoraWidgetExtension/TestStore.h"
#include "platform/foundation/StringFormat.h"

namespace nivora {
namespace {

using platform::Date;
using platform::TimeZone;

using platform::testing::at;

WidgetTransitData transit(std::string id, const char* startsAt, const char* finishAt,
                          const char* eventFinishAt) {
  return {std::move(id), "t", "s", {}, at(startsAt), at(finishAt), at(startsAt), at(eventFinishAt)};
}

std::vector<std::string> ids(const std::vector<WidgetTransitData>& list) {
  std::vector<std::string> out;
  for (const auto& t : list) out.push_back(t.id);
  return out;
}

TEST(TransitDayStart, IsTheUtcMidnightOfTheLocalDate) {
  const struct {
    const char* instant;
    const char* zone;
    const char* dayStart;
  } cases[] = {
      {"2025-03-10T20:30:00Z", "Europe/Moscow", "2025-03-10T00:00:00Z"},   // 23:30 local, UTC+3
      {"2025-03-11T04:30:00Z", "America/Bogota", "2025-03-10T00:00:00Z"},  // 23:30 local, UTC−5
      {"2025-03-09T23:00:00Z", "Europe/Moscow", "2025-03-10T00:00:00Z"},   // 02:00 local
      {"2025-03-10T00:00:00Z", "UTC", "2025-03-10T00:00:00Z"},
      {"2025-03-09T23:59:59.5Z", "UTC", "2025-03-09T00:00:00Z"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.instant) + " " + c.zone);
    EXPECT_EQ(transitDayStart(at(c.instant), *TimeZone::named(c.zone)), at(c.dayStart));
  }
}

TEST(TransitsForDay, WindowsAreOpenAndTheDayHalfOpen) {
  const Date day = at("2025-03-10T00:00:00Z");
  const std::vector<WidgetTransitData> stored = {
      transit("endsAtDayStart", "2025-03-09T00:00:00Z", "2025-03-10T00:00:00Z",
              "2025-04-01T00:00:00Z"),
      transit("startsAtDayEnd", "2025-03-11T00:00:00Z", "2025-03-12T00:00:00Z",
              "2025-04-01T00:00:00Z"),
      transit("lastSecond", "2025-03-10T23:59:59Z", "2025-03-12T00:00:00Z", "2025-04-01T00:00:00Z"),
      transit("firstSecond", "2025-03-09T00:00:00Z", "2025-03-10T00:00:01Z",
              "2025-04-01T00:00:00Z"),
  };
  EXPECT_EQ(ids(transitsForDay(day, stored)),
            (std::vector<std::string>{"lastSecond", "firstSecond"}));
  EXPECT_TRUE(transitsForDay(day, {stored[0], stored[1]}).empty());
}

TEST(TransitsForDay, RecentOnesLeadNewestFirstOlderOnesByEndThenStart) {
  const Date day = at("2025-05-01T00:00:00Z");
  const std::vector<WidgetTransitData> stored = {
      transit("old-ends-may5", "2025-04-20T00:00:00Z", "2025-05-10T00:00:00Z",
              "2025-05-05T00:00:00Z"),
      transit("yesterday", "2025-04-30T00:00:00Z", "2025-05-10T00:00:00Z", "2025-06-01T00:00:00Z"),
      transit("old-ends-may2", "2025-04-21T00:00:00Z", "2025-05-10T00:00:00Z",
              "2025-05-02T00:00:00Z"),
      transit("today", "2025-05-01T06:00:00Z", "2025-05-10T00:00:00Z", "2025-05-03T00:00:00Z"),
      // exactly at the reference (two days before the day) counts as recent
      transit("twoDaysAgo", "2025-04-29T00:00:00Z", "2025-05-10T00:00:00Z", "2025-05-03T00:00:00Z"),
      // same end as old-ends-may2 but an earlier start: before it
      transit("old-ends-may2-earlier", "2025-04-01T00:00:00Z", "2025-05-10T00:00:00Z",
              "2025-05-02T00:00:00Z"),
      // fully equal to old-ends-may5: keeps its stored order after it
      transit("old-ends-may5-twin", "2025-04-20T00:00:00Z", "2025-05-10T00:00:00Z",
              "2025-05-05T00:00:00Z"),
  };
  EXPECT_EQ(ids(transitsForDay(day, stored)),
            (std::vector<std::string>{"today", "yesterday", "twoDaysAgo", "old-ends-may2-earlier",
                                      "old-ends-may2", "old-ends-may5", "old-ends-may5-twin"}));
  const Date reference = day.addingSeconds(-kTransitRecencyMargin);
  EXPECT_FALSE(transitPrecedes(stored[0], stored[6], reference));
  EXPECT_FALSE(transitPrecedes(stored[6], stored[0], reference));
}

TEST(ClampedInstant, LimitsToTheClosedDay) {
  const Date day = at("2025-03-10T00:00:00Z");
  EXPECT_EQ(clampedInstant(at("2025-03-09T23:00:00Z"), day), day);
  EXPECT_EQ(clampedInstant(at("2025-03-10T12:00:00Z"), day), at("2025-03-10T12:00:00Z"));
  EXPECT_EQ(clampedInstant(at("2025-03-11T03:00:00Z"), day), at("2025-03-11T00:00:00Z"));
}

class TransitTextsTest : public testing::TestStore {};

TEST_F(TransitTextsTest, RemainingTimeInDaysUpToThirtyThenMonths) {
  const Date from = at("2025-03-10T00:00:00Z");
  const std::string days = localized("transits_remaining_days", "en");
  const std::string months = localized("transits_remaining_months", "en");
  const std::string day = localized("transits_remaining_day", "en");
  const struct {
    double seconds;
    std::string expected;
  } cases[] = {
      {-5 * kTransitDay, day},
      {0, day},
      {kTransitDay, day},
      {kTransitDay + 1, platform::formatString(days, {int64_t{2}})},
      {2.25 * kTransitDay, platform::formatString(days, {int64_t{3}})},
      {30 * kTransitDay, platform::formatString(days, {int64_t{30}})},
      {31 * kTransitDay, platform::formatString(months, {int64_t{1}})},
      {45 * kTransitDay, platform::formatString(months, {int64_t{1}})},
      {59 * kTransitDay, platform::formatString(months, {int64_t{1}})},
      {60 * kTransitDay, platform::formatString(months, {int64_t{2}})},
      {90 * kTransitDay, platform::formatString(months, {int64_t{3}})},
      {1e300, platform::formatString(months, {int64_t{33333333333333}})},  // no overflow
  };
  EXPECT_EQ(platform::formatString(days, {int64_t{2}}), "2 days left");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.seconds);
    EXPECT_EQ(makeRemainingText(from.addingSeconds(c.seconds), from, "en"), c.expected);
  }
  EXPECT_EQ(makeRemainingText(from.addingSeconds(3 * kTransitDay), from, "de"), "Noch 3 Tage");
}

TEST_F(TransitTextsTest, TillTextHasTheMonthAndDayInUtcInTheLanguageFolder) {
  // 23:30 UTC: still 30 August whatever the device's zone.
  const Date end = at("2026-08-30T23:30:00Z");
  const struct {
    const char* language;
    const char* expected;
  } cases[] = {
      {"en", "Until August 30"},
      {"de", "Bis zum 30. August"},
      {"fr", "Jusqu’au 30 août"},
      {"xx", "Until August 30"},  // unknown codes use the English folder
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    EXPECT_EQ(makeTillText(end, c.language), c.expected);
  }
  EXPECT_NE(makeTillText(end, "ru").find("30"), std::string::npos);
  EXPECT_NE(makeTillText(end, "ru"), makeTillText(end, "en"));
}

// Each language's grammar around a date: Italian elides the article before a number read with a
// vowel (1, 8, 11), French writes the first of the month as an ordinal, Russian puts the month in
// the genitive, Korean and Chinese mark the day with its suffix.
TEST_F(TransitTextsTest, TillTextReadsRightInEveryLanguageOnEveryDay) {
  const char* ends[] = {"2026-03-01T12:00:00Z", "2026-04-08T12:00:00Z", "2026-03-11T12:00:00Z",
                        "2026-03-21T12:00:00Z", "2026-08-01T12:00:00Z"};
  const struct {
    const char* language;
    const char* expected[5];  // for each of `ends`
  } cases[] = {
      {"en",
       {"Until March 1", "Until April 8", "Until March 11", "Until March 21", "Until August 1"}},
      {"fr",
       {"Jusqu’au 1er mars", "Jusqu’au 8 avril", "Jusqu’au 11 mars", "Jusqu’au 21 mars",
        "Jusqu’au 1er août"}},
      {"de",
       {"Bis zum 1. März", "Bis zum 8. April", "Bis zum 11. März", "Bis zum 21. März",
        "Bis zum 1. August"}},
      {"es",
       {"Hasta el 1 de marzo", "Hasta el 8 de abril", "Hasta el 11 de marzo",
        "Hasta el 21 de marzo", "Hasta el 1 de agosto"}},
      {"it",
       {"Fino all’1 marzo", "Fino all’8 aprile", "Fino all’11 marzo", "Fino al 21 marzo",
        "Fino all’1 agosto"}},
      {"ru", {"До 1 марта", "До 8 апреля", "До 11 марта", "До 21 марта", "До 1 августа"}},
      {"ko", {"3월 1일까지", "4월 8일까지", "3월 11일까지", "3월 21일까지", "8월 1일까지"}},
      {"zh", {"持续至3月1日", "持续至4月8日", "持续至3月11日", "持续至3月21日", "持续至8月1日"}},
      {"zht", {"持續至3月1日", "持續至4月8日", "持續至3月11日", "持續至3月21日", "持續至8月1日"}},
      {"pt",
       {"Até 1 de março", "Até 8 de abril", "Até 11 de março", "Até 21 de março",
        "Até 1 de agosto"}},
  };
  for (const auto& c : cases) {
    for (size_t i = 0; i < std::size(ends); ++i) {
      SCOPED_TRACE(std::string(c.language) + " " + ends[i]);
      EXPECT_EQ(makeTillText(at(ends[i]), c.language), c.expected[i]);
    }
  }
}

// Time left in every language, for the numbers whose words differ: Russian 1 and 21, 2–4 and
// 22–24, and 5–20 take three forms, and one month is singular where two are plural.
TEST_F(TransitTextsTest, RemainingTextReadsRightInEveryLanguageForEveryNumber) {
  const int64_t days[] = {1, 2, 5, 11, 21, 22, 30};
  const int64_t months[] = {1, 2, 5, 11, 21};
  const struct {
    const char* language;
    const char* days[7];
    const char* months[5];
  } cases[] = {
      {"en",
       {"1 day left", "2 days left", "5 days left", "11 days left", "21 days left", "22 days left",
        "30 days left"},
       {"1 mo. left", "2 mo. left", "5 mo. left", "11 mo. left", "21 mo. left"}},
      {"fr",
       {"Il reste 1 jour", "Il reste 2 jours", "Il reste 5 jours", "Il reste 11 jours",
        "Il reste 21 jours", "Il reste 22 jours", "Il reste 30 jours"},
       {"Il reste 1 mois", "Il reste 2 mois", "Il reste 5 mois", "Il reste 11 mois",
        "Il reste 21 mois"}},
      {"de",
       {"Noch 1 Tag", "Noch 2 Tage", "Noch 5 Tage", "Noch 11 Tage", "Noch 21 Tage", "Noch 22 Tage",
        "Noch 30 Tage"},
       {"Noch 1 Mon.", "Noch 2 Mon.", "Noch 5 Mon.", "Noch 11 Mon.", "Noch 21 Mon."}},
      {"es",
       {"Queda 1 día", "Quedan 2 días", "Quedan 5 días", "Quedan 11 días", "Quedan 21 días",
        "Quedan 22 días", "Quedan 30 días"},
       {"Queda 1 mes", "Quedan 2 meses", "Quedan 5 meses", "Quedan 11 meses", "Quedan 21 meses"}},
      {"it",
       {"Manca 1 giorno", "Mancano 2 giorni", "Mancano 5 giorni", "Mancano 11 giorni",
        "Mancano 21 giorni", "Mancano 22 giorni", "Mancano 30 giorni"},
       {"Manca 1 mese", "Mancano 2 mesi", "Mancano 5 mesi", "Mancano 11 mesi", "Mancano 21 mesi"}},
      {"ru",
       {"Остался 1 день", "Осталось 2 дня", "Осталось 5 дней", "Осталось 11 дней",
        "Остался 21 день", "Осталось 22 дня", "Осталось 30 дней"},
       {"Остался 1 месяц", "Осталось 2 месяца", "Осталось 5 месяцев", "Осталось 11 месяцев",
        "Остался 21 месяц"}},
      {"ko",
       {"1일 남음", "2일 남음", "5일 남음", "11일 남음", "21일 남음", "22일 남음", "30일 남음"},
       {"1개월 남음", "2개월 남음", "5개월 남음", "11개월 남음", "21개월 남음"}},
      {"zh",
       {"剩余1天", "剩余2天", "剩余5天", "剩余11天", "剩余21天", "剩余22天", "剩余30天"},
       {"剩余1个月", "剩余2个月", "剩余5个月", "剩余11个月", "剩余21个月"}},
      {"zht",
       {"剩餘1天", "剩餘2天", "剩餘5天", "剩餘11天", "剩餘21天", "剩餘22天", "剩餘30天"},
       {"剩餘1個月", "剩餘2個月", "剩餘5個月", "剩餘11個月", "剩餘21個月"}},
      {"pt",
       {"Falta 1 dia", "Faltam 2 dias", "Faltam 5 dias", "Faltam 11 dias", "Faltam 21 dias",
        "Faltam 22 dias", "Faltam 30 dias"},
       {"Falta 1 mês", "Faltam 2 meses", "Faltam 5 meses", "Faltam 11 meses", "Faltam 21 meses"}},
  };
  const Date from = at("2025-03-10T00:00:00Z");
  for (const auto& c : cases) {
    for (size_t i = 0; i < std::size(days); ++i) {
      SCOPED_TRACE(std::string(c.language) + " days " + std::to_string(days[i]));
      EXPECT_EQ(makeRemainingText(from.addingSeconds(days[i] * kTransitDay), from, c.language),
                c.days[i]);
    }
    for (size_t i = 0; i < std::size(months); ++i) {
      SCOPED_TRACE(std::string(c.language) + " months " + std::to_string(months[i]));
      EXPECT_EQ(makeRemainingText(from.addingSeconds((months[i] * 30 + 1) * kTransitDay), from,
                                  c.language),
                c.months[i]);
    }
  }
}

TEST(TransitDeepLink, PercentEncodesTheId) {
  const struct {
    const char* id;
    const char* url;
  } cases[] = {
      {"mars-retro-2025", "widget://transits?id=mars-retro-2025"},
      {"mars retro&x=1#y", "widget://transits?id=mars%20retro%26x%3D1%23y"},
      {"", "widget://transits?id="},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    const platform::URL url = makeTransitDeepLink(c.id);
    EXPECT_EQ(url.absoluteString(), c.url);
    ASSERT_EQ(url.queryItems().size(), 1u);
    EXPECT_EQ(url.queryItems()[0].value.value_or("?"), c.id);
  }
}

}  // namespace
}  // namespace nivora

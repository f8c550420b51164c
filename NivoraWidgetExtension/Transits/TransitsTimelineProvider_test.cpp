#include "NivoraWidgetExtension/Transits/TransitsTimelineProvider.h"

#include <gtest/gtest.h>

#include <sstream>

#include "NivoraWidgetExtension/Localization.h"
#include "NivoraWidgetExtension/NivoraWidgetBundle.h"
#include "NivoraWidgetExtension/TestStore.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/StringFormat.h"
#include "platform/widgetkit/WidgetBundleRunner.h"

namespace nivora {
namespace {

using platform::Date;
using platform::Device;
using platform::TimeZone;
using platform::json::Json;
using Snapshot = TransitsTimelineProvider::Snapshot;

using platform::testing::at;

WidgetTransitData transit(std::string id, const char* startsAt, const char* finishAt,
                          const char* eventStartsAt, const char* eventFinishAt) {
  return {id,           "Title " + id, "Subtitle " + id,  {"PlanetObject_" + id},
          at(startsAt), at(finishAt),  at(eventStartsAt), at(eventFinishAt)};
}

std::string storedJson(const std::vector<WidgetTransitData>& transits) {
  Json list = Json::array();
  for (const auto& t : transits) list.push_back(t.encode());
  return list.dump();
}

// On 10 May 2025: today's, yesterday's and one from ten days ago.
std::vector<WidgetTransitData> threeOnMay10() {
  return {transit("old", "2025-04-30T00:00:00Z", "2025-05-20T00:00:00Z", "2025-04-30T00:00:00Z",
                  "2025-05-20T00:00:00Z"),
          transit("today", "2025-05-10T00:00:00Z", "2025-05-20T00:00:00Z", "2025-05-10T00:00:00Z",
                  "2025-05-13T00:00:00Z"),
          transit("yesterday", "2025-05-09T00:00:00Z", "2025-05-20T00:00:00Z",
                  "2025-05-09T00:00:00Z", "2025-07-08T00:00:00Z")};
}

class TransitsProviderTest : public testing::TestStore {
 protected:
  platform::Timeline<TransitsWidgetEntry> timeline() {
    std::optional<platform::Timeline<TransitsWidgetEntry>> result;
    int calls = 0;
    TransitsTimelineProvider{}.getTimeline({}, [&](platform::Timeline<TransitsWidgetEntry> t) {
      result = std::move(t);
      ++calls;
    });
    EXPECT_EQ(calls, 1);
    return result.value();
  }
  static Snapshot snapshot(std::vector<WidgetTransitData> transits, int64_t counter,
                           const char* zone = "UTC") {
    return {std::move(transits), counter, "en", *TimeZone::named(zone)};
  }
  static std::string pagerAndId(const std::optional<TransitsWidgetEntry>& entry) {
    if (!entry) return "none";
    return entry->viewModel.pagerText + " " + entry->viewModel.title;
  }
};

TEST_F(TransitsProviderTest, SnapshotLoadsTheStoreOrFallsBackToNothing) {
  Device::Override device(at("2025-05-10T12:00:00Z"), "Europe/Berlin", "de_DE");
  Snapshot empty = TransitsTimelineProvider::loadSnapshot();
  EXPECT_TRUE(empty.transits.empty());
  EXPECT_EQ(empty.pagerCounter, 0);
  EXPECT_EQ(empty.languageCode, "de");
  EXPECT_EQ(empty.timeZone.identifier(), "Europe/Berlin");

  putJson(SharedStoreKey::transitsWidgetData, storedJson(threeOnMay10()));
  put(SharedStoreKey::transitsWidgetPagerCounter, int64_t{-7});
  put(SharedStoreKey::WidgetSavedLocaleKey, "fr");
  Snapshot loaded = TransitsTimelineProvider::loadSnapshot();
  EXPECT_EQ(loaded.transits, threeOnMay10());
  EXPECT_EQ(loaded.pagerCounter, -7);
  EXPECT_EQ(loaded.languageCode, "fr");

  Device::Override moved(at("2025-05-10T12:00:00Z"), "Asia/Tokyo", "de_DE");
  EXPECT_EQ(TransitsTimelineProvider::loadSnapshot().timeZone.identifier(), "Asia/Tokyo");
}

TEST_F(TransitsProviderTest, AnyUnreadableElementEmptiesTheList) {
  Json list = Json::parse(storedJson(threeOnMay10()));
  list[1].erase("subtitle");
  const struct {
    const char* what;
    std::string json;
  } cases[] = {
      {"missing subtitle", list.dump()},
      {"not JSON", "[{"},
      {"an object", R"({"id":"a"})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    putJson(SharedStoreKey::transitsWidgetData, c.json);
    EXPECT_TRUE(TransitsTimelineProvider::loadSnapshot().transits.empty());
  }
  put(SharedStoreKey::transitsWidgetData, "text, not data");
  EXPECT_TRUE(TransitsTimelineProvider::loadSnapshot().transits.empty());
}

TEST_F(TransitsProviderTest, CounterPicksTheDaysTransitAndWrapsBothWays) {
  const Date noon = at("2025-05-10T12:00:00Z");
  const struct {
    int64_t counter;
    const char* shown;
  } cases[] = {
      {0, "1/3 Title today"},
      {4, "2/3 Title yesterday"},
      {-1, "3/3 Title old"},
      {-3, "1/3 Title today"},
      {-4, "3/3 Title old"},
      {6, "1/3 Title today"},
      {7, "2/3 Title yesterday"},
      {std::numeric_limits<int64_t>::min(), "2/3 Title yesterday"},  // −2^63 ≡ 1 (mod 3)
      {std::numeric_limits<int64_t>::max(), "2/3 Title yesterday"},  // 2^63 − 1 ≡ 1 (mod 3)
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.counter);
    EXPECT_EQ(pagerAndId(makeTransitsEntry(noon, snapshot(threeOnMay10(), c.counter))), c.shown);
  }
  EXPECT_EQ(pagerAndId(makeTransitsEntry(at("2025-06-10T12:00:00Z"), snapshot(threeOnMay10(), 0))),
            "none");
}

TEST_F(TransitsProviderTest, EntryCarriesTheTransitsTextsProgressAndLink) {
  const auto entry = makeTransitsEntry(
      at("2025-05-10T18:00:00Z"),
      snapshot({transit("mars retro", "2025-05-10T00:00:00Z", "2025-05-13T00:00:00Z",
                        "2025-05-10T00:00:00Z", "2025-05-13T00:00:00Z")},
               0));
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->date, at("2025-05-10T18:00:00Z"));
  const TransitsWidgetViewModel& m = entry->viewModel;
  EXPECT_EQ(m.tillText, "Until May 13");
  EXPECT_EQ(m.title, "Title mars retro");
  EXPECT_EQ(m.subtitle, "Subtitle mars retro");
  EXPECT_EQ(m.planetAssetNames, std::vector<std::string>{"PlanetObject_mars retro"});
  EXPECT_DOUBLE_EQ(m.progress, 0.25);
  EXPECT_EQ(m.remainingText, "3 days left");  // 2.25 days, rounded up
  EXPECT_EQ(m.pagerText, "1/1");
  EXPECT_EQ(m.deeplinkURL.absoluteString(), "widget://transits?id=mars%20retro");
}

TEST_F(TransitsProviderTest, ProgressUsesTheInstantClampedIntoTheDay) {
  // The entry at 02:00 in Moscow (23:00 UTC the day before) belongs to 10 May and is evaluated
  // at 10 May 00:00 UTC; an entry past the day counts at its end.
  const WidgetTransitData t = transit("a", "2025-05-01T00:00:00Z", "2025-05-30T00:00:00Z",
                                      "2025-05-09T00:00:00Z", "2025-05-13T00:00:00Z");
  const WidgetTransitData instant = transit("b", "2025-05-01T00:00:00Z", "2025-05-30T00:00:00Z",
                                            "2025-05-11T00:00:00Z", "2025-05-11T00:00:00Z");
  const WidgetTransitData future = transit("c", "2025-05-01T00:00:00Z", "2025-05-30T00:00:00Z",
                                           "2025-05-20T00:00:00Z", "2025-05-22T00:00:00Z");
  const struct {
    WidgetTransitData transit;
    const char* date;
    const char* zone;
    double progress;
    const char* remaining;
  } cases[] = {
      {t, "2025-05-09T23:00:00Z", "Europe/Moscow", 0.25, "3 days left"},
      {t, "2025-05-11T03:00:00Z", "America/Bogota", 0.5, "2 days left"},  // 22:00 on 10 May
      {instant, "2025-05-10T12:00:00Z", "UTC", 1, "1 day left"},          // no span: full
      {future, "2025-05-10T12:00:00Z", "UTC", 0, "12 days left"},
      {t, "2025-05-20T12:00:00Z", "UTC", 1, "1 day left"},  // over
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.date) + " " + c.zone);
    const auto entry = makeTransitsEntry(at(c.date), snapshot({c.transit}, 0, c.zone));
    ASSERT_TRUE(entry);
    EXPECT_DOUBLE_EQ(entry->viewModel.progress, c.progress);
    EXPECT_EQ(entry->viewModel.remainingText, c.remaining);
  }
}

TEST_F(TransitsProviderTest, StubIsSaturnRetrogradeInTheSavedLanguage) {
  Device::Override device(at("2025-05-10T12:00:00Z"), "UTC", "en_US");
  const TransitsWidgetEntry stub = makeStubTransitsEntry(at("2025-05-10T12:00:00Z"));
  EXPECT_EQ(stub.date, at("2025-05-10T12:00:00Z"));
  const TransitsWidgetViewModel& m = stub.viewModel;
  EXPECT_EQ(m.tillText, "Until August 30");
  EXPECT_EQ(m.title, "Saturn Retrograde");
  EXPECT_EQ(m.subtitle, "Saturn retrograde in Pisces");
  EXPECT_EQ(m.planetAssetNames, std::vector<std::string>{"PlanetObject_saturn"});
  EXPECT_DOUBLE_EQ(m.progress, 0.1);
  EXPECT_EQ(m.remainingText, "2 days left");
  EXPECT_EQ(m.pagerText, "1/7");
  EXPECT_EQ(m.deeplinkURL.absoluteString(), "widget://transits?id=");

  put(SharedStoreKey::WidgetSavedLocaleKey, "de");
  EXPECT_EQ(makeStubTransitsEntry(Device::now()).viewModel.subtitle,
            "Saturn rückläufig im Zeichen Fische");
}

TEST_F(TransitsProviderTest, TimelineIsNowAndSixMidnightsFromOneSnapshot) {
  // Monday 12 May 2025, 15:00 in Moscow.
  Device::Override device(at("2025-05-12T12:00:00Z"), "Europe/Moscow", "en_US");
  putJson(SharedStoreKey::transitsWidgetData,
          storedJson({transit("week", "2025-05-10T00:00:00Z", "2025-05-15T00:00:00Z",
                              "2025-05-10T00:00:00Z", "2025-05-20T00:00:00Z"),
                      transit("mon", "2025-05-12T00:00:00Z", "2025-05-13T00:00:00Z",
                              "2025-05-12T00:00:00Z", "2025-05-13T00:00:00Z")}));
  put(SharedStoreKey::transitsWidgetPagerCounter, int64_t{1});
  const auto t = timeline();
  ASSERT_EQ(t.entries.size(), 7u);
  EXPECT_EQ(t.entries[0].date, at("2025-05-12T12:00:00Z"));
  for (size_t i = 1; i < 7; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(t.entries[i].date, at("2025-05-12T21:00:00Z").addingSeconds((i - 1) * 86400.0));
  }
  EXPECT_EQ(t.policy, platform::TimelineReloadPolicy::after(at("2025-05-12T21:01:00Z")));
  // Monday has two transits (counter 1: the second); Tuesday and Wednesday one; from Thursday
  // (the window ends at its 00:00 UTC) the stub.
  EXPECT_EQ(t.entries[0].viewModel.pagerText + t.entries[0].viewModel.title, "2/2Title week");
  EXPECT_EQ(t.entries[1].viewModel.pagerText + t.entries[1].viewModel.title, "1/1Title week");
  EXPECT_EQ(t.entries[2].viewModel.pagerText + t.entries[2].viewModel.title, "1/1Title week");
  for (size_t i = 3; i < 7; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(t.entries[i].viewModel, makeStubTransitsEntry(t.entries[i].date).viewModel);
  }
}

TEST_F(TransitsProviderTest, WithoutStoredTransitsEveryEntryIsTheStub) {
  Device::Override device(at("2025-05-12T12:00:00Z"), "UTC", "en_US");
  const auto t = timeline();
  ASSERT_EQ(t.entries.size(), 7u);
  for (const auto& entry : t.entries) EXPECT_EQ(entry, makeStubTransitsEntry(entry.date));
  EXPECT_NE(t.entries[0].date, t.entries[1].date);
}

TEST_F(TransitsProviderTest, RunnerServesTheTransitsWidget) {
  putJson(SharedStoreKey::transitsWidgetData, storedJson(threeOnMay10()));
  const Json document =
      runExtension({"snapshot", "--kind", "NivoraTransitsWidget", "--now", "2025-05-10T12:00:00Z",
                    "--time-zone", "UTC", "--locale", "en_US"});
  EXPECT_EQ(document["entries"][0]["viewModel"],
            Json::parse(R"({"implementation":"TransitsWidgetViewModel",
      "tillText":"Until May 13","title":"Title today","subtitle":"Subtitle today",
      "planetAssetNames":["PlanetObject_today"],"progress":0.1666666666666666574,
      "remainingText":"3 days left","pagerText":"1/3",
      "deeplinkURL":"widget://transits?id=today"})"));
}

}  // namespace
}  // namespace nivora

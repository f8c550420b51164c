#include "NivoraWidgetExtension/Calendar/CalendarTimelineProvider.h"

#include <gtest/gtest.h>

#include <sstream>

#include "NivoraWidgetExtension/NivoraWidgetBundle.h"
#include "NivoraWidgetExtension/TestStore.h"
#include "platform/foundation/Device.h"
#include "platform/widgetkit/WidgetBundleRunner.h"

namespace nivora {
namespace {

using platform::Date;
using platform::Device;
using platform::json::Json;

using platform::testing::at;

std::string dayJson(const char* from, int moonDay) {
  return R"({"date":"d","from":)" + std::to_string(at(from).secondsSinceReferenceDate) +
         R"(,"to":0,"moonDay":)" + std::to_string(moonDay) +
         R"(,"moonPhaseTitle":"Full Moon","moonPhaseImageNum":15,"zodiac":"Leo","zodiacNumber":5})";
}

class CalendarProviderTest : public testing::TestStore {
 protected:
  platform::Timeline<SimpleEntry> timeline() {
    std::optional<platform::Timeline<SimpleEntry>> result;
    int calls = 0;
    CalendarTimelineProvider{}.getTimeline({}, [&](platform::Timeline<SimpleEntry> t) {
      result = std::move(t);
      ++calls;
    });
    EXPECT_EQ(calls, 1);  // exactly once, before returning
    return result.value();
  }

  // The runner's document for one request.
  Json request(const char* command, const char* family = "systemSmall") {
    return runExtension({command, "--kind", "NivoraCalendarWidget", "--family", family, "--now",
                         "2024-05-10T12:00:00Z", "--time-zone", "Europe/Moscow", "--locale",
                         "en_US"});
  }
};

bool isStub(const SimpleEntry& entry) {
  return entry.viewModel->type() == WidgetType::calendar &&
         entry.viewModel->affirmationViewModel() == nullptr &&
         std::string(entry.viewModel->calendarViewModel()->implementationName()) ==
             "StubsCalendarViewModelImp";
}

TEST_F(CalendarProviderTest, WithoutUsableDataOneStubAndARetryInHalfAnHour) {
  Device::Override device(at("2024-05-10T12:00:00Z"), "Europe/Moscow", "en_US");
  const std::optional<std::string> stored[] = {
      std::nullopt,  // key missing
      "[]",
      "not json",
      "{}",
      "[" + dayJson("2024-05-10T00:00:00Z", 1) + R"(,{"date":"x"}])",  // one bad record
  };
  for (const auto& value : stored) {
    SCOPED_TRACE(value.value_or("(missing)"));
    if (value) putJson(SharedStoreKey::calendarDatesWidgetData, *value);
    const auto t = timeline();
    ASSERT_EQ(t.entries.size(), 1u);
    EXPECT_TRUE(isStub(t.entries[0]));
    EXPECT_EQ(t.entries[0].date, Device::now());
    EXPECT_EQ(t.policy, platform::TimelineReloadPolicy::after(at("2024-05-10T12:30:00Z")));
  }
  put(SharedStoreKey::calendarDatesWidgetData, "[]");  // a text, not data
  EXPECT_EQ(timeline().entries.size(), 1u);
}

TEST_F(CalendarProviderTest, StoredDaysGiveEntriesAndAReloadAfterMidnight) {
  Device::Override device(at("2024-05-10T12:00:00Z"), "Europe/Moscow", "en_US");
  std::string days = "[";
  for (int i = 0; i < 8; ++i) {
    if (i) days += ",";
    days += dayJson(
        platform::toISO8601(at("2024-05-09T00:00:00Z").addingSeconds(i * 86400.0)).c_str(), i + 1);
  }
  putJson(SharedStoreKey::calendarDatesWidgetData, days + "]");
  const auto t = timeline();
  ASSERT_EQ(t.entries.size(), 7u);
  EXPECT_EQ(t.policy, platform::TimelineReloadPolicy::after(at("2024-05-10T21:01:00Z")));
  for (size_t i = 0; i < t.entries.size(); ++i) {
    SCOPED_TRACE(i);
    auto calendar = t.entries[i].viewModel->calendarViewModel();
    EXPECT_STREQ(calendar->implementationName(), "CalendarWidgetViewModelImp");
    EXPECT_EQ(calendar->moonDayText(), std::to_string(i + 2));
  }
  // The snapshot and the placeholder stay the stub even with data.
  std::optional<SimpleEntry> snapshot;
  CalendarTimelineProvider{}.getSnapshot({}, [&](SimpleEntry e) { snapshot = std::move(e); });
  ASSERT_TRUE(snapshot.has_value());
  EXPECT_TRUE(isStub(*snapshot));
  EXPECT_TRUE(isStub(CalendarTimelineProvider{}.placeholder({})));
}

TEST_F(CalendarProviderTest, TheRunnerPrintsEntriesViewModelsAndPolicy) {
  putJson(SharedStoreKey::calendarDatesWidgetData, "[" + dayJson("2024-05-10T00:00:00Z", 3) + "]");
  const Json doc = request("timeline", "systemMedium");
  EXPECT_EQ(doc["kind"], "NivoraCalendarWidget");
  EXPECT_EQ(doc["family"], "systemMedium");
  EXPECT_EQ(doc["policy"], Json::parse(R"({"after":"2024-05-10T21:01:00Z"})"));
  ASSERT_EQ(doc["entries"].size(), 7u);
  const Json first = doc["entries"][0];
  EXPECT_EQ(first["date"], "2024-05-10T12:00:00Z");
  EXPECT_EQ(first["viewModel"]["type"], "calendar");
  EXPECT_TRUE(first["viewModel"]["affirmationViewModel"].is_null());
  const Json calendar = first["viewModel"]["calendarViewModel"];
  EXPECT_EQ(calendar["implementation"], "CalendarWidgetViewModelImp");
  EXPECT_EQ(calendar["moonDayText"], "3");
  EXPECT_EQ(calendar["phaseTitleFirstWord"], "Full");
  EXPECT_EQ(calendar["weekdayName"], "Friday");
  EXPECT_EQ(calendar["weekdayPlanetImageName"], "widget_planet_venus");
  EXPECT_EQ(calendar["zodiacImageName"], "widget_leo");

  const Json placeholder = request("placeholder");
  EXPECT_FALSE(placeholder.contains("policy"));
  EXPECT_EQ(placeholder["entries"][0]["viewModel"]["calendarViewModel"]["implementation"],
            "StubsCalendarViewModelImp");
  EXPECT_EQ(request("snapshot")["entries"].size(), 1u);
}

TEST_F(CalendarProviderTest, ThousandsOfRecordsAreServed) {
  Device::Override device(at("2024-05-10T12:00:00Z"), "UTC", "en_US");
  // Hourly lunar-day starts from 9 May 00:00 on, stored newest first.
  Json array = Json::array();
  for (int i = 9999; i >= 0; --i) {
    Json record = Json::parse(dayJson("2024-05-09T00:00:00Z", i));
    record["from"] = at("2024-05-09T00:00:00Z").secondsSinceReferenceDate + 3600.0 * i;
    array.push_back(std::move(record));
  }
  putJson(SharedStoreKey::calendarDatesWidgetData, array.dump());
  const auto t = timeline();
  // Now (hour 36 applies), then every start from 13:00 today to 23:00 before the horizon.
  ASSERT_EQ(t.entries.size(), 1u + 155u);
  EXPECT_EQ(t.entries.front().viewModel->calendarViewModel()->moonDayText(), "36");
  EXPECT_EQ(t.entries.back().date, at("2024-05-16T23:00:00Z"));
  EXPECT_EQ(t.entries.back().viewModel->calendarViewModel()->moonDayText(), "191");
}

}  // namespace
}  // namespace nivora

#include "NivoraWidgetExtension/Affirmations/AffirmationsTimelineProvider.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "NivoraWidgetExtension/TestStore.h"
#include "platform/foundation/Device.h"

namespace nivora {
namespace {

using platform::Date;
using platform::Device;

using platform::testing::at;

std::string recordJson(int id, const char* extra = R"("widgetColor":"181C27")") {
  return "{\"id\":" + std::to_string(id) + R"(,"text":"text )" + std::to_string(id) +
         R"(","imageName":"","color":"42416D",)" + extra + "}";
}

std::string listJson(int count) {
  std::string out = "[";
  for (int i = 0; i < count; ++i) out += (i ? "," : "") + recordJson(i);
  return out + "]";
}

class AffirmationsTimelineTest : public testing::TestStore {
 protected:
  // The timeline the provider hands to its completion, with the id of the calling thread.
  std::pair<platform::Timeline<SimpleEntry>, std::thread::id> requestTimeline() {
    std::promise<std::pair<platform::Timeline<SimpleEntry>, std::thread::id>> done;
    int calls = 0;
    AffirmationsTimelineProvider{platform::HTTPClient::shared().value()}.getTimeline(
        {}, [&](platform::Timeline<SimpleEntry> t) {
          ++calls;
          done.set_value({std::move(t), std::this_thread::get_id()});
        });
    auto result = done.get_future().get();
    EXPECT_EQ(calls, 1);
    return result;
  }
  static std::string implementationOf(const SimpleEntry& entry) {
    return entry.viewModel->affirmationViewModel()->implementationName();
  }
};

TEST_F(AffirmationsTimelineTest, IndexWalksLocalDatesAndWrapsBothWays) {
  const struct {
    const char* zone;
    const char* reference;
    const char* now;
    int64_t count;
    int64_t index;
  } cases[] = {
      // Reference at 10:00 two calendar days ago: the third record all day today.
      {"Europe/Paris", "2024-05-06T10:00:00+02:00", "2024-05-08T00:00:00+02:00", 3, 2},
      {"Europe/Paris", "2024-05-06T10:00:00+02:00", "2024-05-08T23:59:59+02:00", 3, 2},
      {"Europe/Paris", "2024-05-06T10:00:00+02:00", "2024-05-09T00:00:00+02:00", 3, 0},
      // A reference on the next calendar day: days = -1.
      {"Europe/Paris", "2024-05-09T08:00:00+02:00", "2024-05-08T22:00:00+02:00", 4, 3},
      {"Europe/Paris", "2024-05-01T00:00:00+02:00", "2024-04-21T12:00:00+02:00", 4, 2},  // -10
      {"UTC", "2020-01-01T00:00:00Z", "2024-05-08T12:00:00Z", 1, 0},
      // Across a daylight-saving change the days still count one by one.
      {"Europe/Paris", "2024-03-30T23:30:00+01:00", "2024-03-31T23:30:00+02:00", 5, 1},
      // 2018-11-04 began at 01:00 in São Paulo (midnight skipped); the next day is still
      // the next record, and the rotation stays on it after.
      {"America/Sao_Paulo", "2018-11-04T12:00:00-02:00", "2018-11-05T00:00:00-02:00", 3, 1},
      {"America/Sao_Paulo", "2018-11-04T12:00:00-02:00", "2018-11-06T09:00:00-02:00", 3, 2},
      {"America/Sao_Paulo", "2018-11-03T12:00:00-03:00", "2018-11-04T01:00:00-02:00", 3, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.reference) + " -> " + c.now);
    Device::Override device(at(c.now), c.zone, "en_US");
    EXPECT_EQ(affirmationIndex(c.count, at(c.reference)), c.index);
  }
  Device::Override device(at("2024-05-08T12:00:00Z"), "UTC", "en_US");
  EXPECT_EQ(affirmationIndex(0, Device::now()), std::nullopt);
  EXPECT_EQ(affirmationIndex(-3, Device::now()), std::nullopt);
}

TEST_F(AffirmationsTimelineTest, ReferenceDateIsTheStoredDateElseNowAndIsNeverWritten) {
  Device::Override device(at("2024-05-08T12:00:00Z"), "UTC", "en_US");
  EXPECT_EQ(firstAffirmationLoadDate(), Device::now());
  put(SharedStoreKey::firstWidgetAffirmationLoadDate, "2024-05-01");  // a text, not a date
  EXPECT_EQ(firstAffirmationLoadDate(), Device::now());
  put(SharedStoreKey::firstWidgetAffirmationLoadDate, at("2024-05-01T09:00:00Z"));
  EXPECT_EQ(firstAffirmationLoadDate(), at("2024-05-01T09:00:00Z"));
}

TEST_F(AffirmationsTimelineTest, CurrentAffirmationFollowsTheStoredListAndReference) {
  Device::Override device(at("2024-05-08T12:00:00Z"), "UTC", "en_US");
  EXPECT_EQ(currentAffirmation(), std::nullopt);  // nothing stored
  putJson(SharedStoreKey::affirmationsWidgetData, listJson(3));
  ASSERT_TRUE(currentAffirmation());
  EXPECT_EQ(currentAffirmation()->id, 0);  // no reference: the first, every day
  {
    Device::Override later(at("2024-06-30T12:00:00Z"), "UTC", "en_US");
    EXPECT_EQ(currentAffirmation()->id, 0);
  }
  put(SharedStoreKey::firstWidgetAffirmationLoadDate, at("2024-05-06T10:00:00Z"));
  EXPECT_EQ(currentAffirmation()->id, 2);

  const struct {
    const char* what;
    std::optional<platform::PropertyListValue> value;
  } unreadable[] = {
      {"empty array", platform::PropertyListValue(platform::Data{'[', ']'})},
      {"a text, not data", platform::PropertyListValue(listJson(3))},
      {"not JSON", platform::PropertyListValue(platform::Data{'[', '{'})},
      {"one record without widgetColor", platform::PropertyListValue([] {
         std::string json = "[" + recordJson(0) + "," + recordJson(1, R"("colorTo":null)") + "]";
         return platform::Data(json.begin(), json.end());
       }())},
  };
  for (const auto& c : unreadable) {
    SCOPED_TRACE(c.what);
    put(SharedStoreKey::affirmationsWidgetData, *c.value);
    EXPECT_EQ(currentAffirmation(), std::nullopt);
  }
}

TEST_F(AffirmationsTimelineTest, ReloadsAtTheNextOneMinutePastMidnight) {
  const struct {
    const char* zone;
    const char* now;
    const char* reload;
  } cases[] = {
      {"Europe/Paris", "2024-05-08T23:59:30+02:00", "2024-05-09T00:01:00+02:00"},
      {"Europe/Paris", "2024-05-08T00:00:20+02:00", "2024-05-08T00:01:00+02:00"},
      {"Europe/Paris", "2024-05-08T00:01:00+02:00", "2024-05-09T00:01:00+02:00"},
      {"Asia/Tokyo", "2024-05-08T12:00:00+09:00", "2024-05-09T00:01:00+09:00"},
      // Midnight skipped: 00:01 does not exist, the gap ends at 01:00.
      {"America/Sao_Paulo", "2018-11-03T18:00:00-03:00", "2018-11-04T01:00:00-02:00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.now);
    Device::Override device(at(c.now), c.zone, "en_US");
    EXPECT_EQ(nextAffirmationReloadDate(), at(c.reload));
  }
}

TEST_F(AffirmationsTimelineTest, TimelineRunsOnATaskOfItsOwnWithOneEntryUntilTheNextReload) {
  Device::Override device(at("2024-05-08T23:59:30Z"), "UTC", "en_US");
  const auto reload = platform::TimelineReloadPolicy::after(at("2024-05-09T00:01:00Z"));
  {
    SCOPED_TRACE("no list: the stub, same reload");
    auto [timeline, thread] = requestTimeline();
    EXPECT_NE(thread, std::this_thread::get_id());
    ASSERT_EQ(timeline.entries.size(), 1u);
    EXPECT_EQ(timeline.entries[0].date, Device::now());
    EXPECT_EQ(implementationOf(timeline.entries[0]), "StubsAffirmationViewModelImp");
    EXPECT_EQ(timeline.policy, reload);
  }
  putJson(SharedStoreKey::affirmationsWidgetData, listJson(4));
  put(SharedStoreKey::firstWidgetAffirmationLoadDate, at("2024-05-09T08:00:00Z"));
  auto [timeline, thread] = requestTimeline();
  ASSERT_EQ(timeline.entries.size(), 1u);
  const SimpleEntry& entry = timeline.entries[0];
  EXPECT_EQ(entry.viewModel->type(), WidgetType::affirmation);
  EXPECT_EQ(entry.viewModel->calendarViewModel(), nullptr);
  EXPECT_EQ(implementationOf(entry), "AffirmationWidgetViewModelImp");
  EXPECT_EQ(entry.viewModel->affirmationViewModel()->text(), "text 3");
  EXPECT_EQ(entry.viewModel->affirmationViewModel()->image(), nullptr);  // empty address
  EXPECT_EQ(timeline.policy, reload);
}

TEST_F(AffirmationsTimelineTest, PlaceholderAndSnapshotAreTheStubEvenWithStoredData) {
  Device::Override device(at("2024-05-08T12:00:00Z"), "UTC", "en_US");
  putJson(SharedStoreKey::affirmationsWidgetData, listJson(2));
  const AffirmationsTimelineProvider provider{platform::HTTPClient::shared().value()};
  const SimpleEntry placeholder = provider.placeholder({});
  EXPECT_EQ(placeholder.date, Device::now());
  EXPECT_EQ(implementationOf(placeholder), "StubsAffirmationViewModelImp");
  std::optional<std::thread::id> calledOn;
  provider.getSnapshot({}, [&](SimpleEntry entry) {
    calledOn = std::this_thread::get_id();
    EXPECT_EQ(implementationOf(entry), "StubsAffirmationViewModelImp");
    EXPECT_EQ(describe(*entry.viewModel)["affirmationViewModel"]["widgetColor"], "181C27");
  });
  EXPECT_EQ(calledOn, std::this_thread::get_id());  // at once, on the calling thread
}

}  // namespace
}  // namespace nivora

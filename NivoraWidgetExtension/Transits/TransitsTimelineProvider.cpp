#include "NivoraWidgetExtension/Transits/TransitsTimelineProvider.h"

#include "NivoraWidgetExtension/Calendar/CalendarTimeline.h"
#include "NivoraWidgetExtension/Localization.h"
#include "NivoraWidgetExtension/SharedStore.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/StringFormat.h"

namespace nivora {

TransitsTimelineProvider::Snapshot TransitsTimelineProvider::loadSnapshot() {
  Snapshot snapshot{{}, 0, "", platform::TimeZone::current()};
  if (std::unique_ptr<platform::UserDefaults> store = SharedStore()) {
    snapshot.transits = loadTransits(*store);
    snapshot.pagerCounter = store->integer(SharedStoreKey::transitsWidgetPagerCounter);
  }
  snapshot.languageCode = savedLanguageCode();
  return snapshot;
}

std::vector<WidgetTransitData> TransitsTimelineProvider::loadTransits(
    const platform::UserDefaults& store) {
  const std::optional<platform::Data> data = store.data(SharedStoreKey::transitsWidgetData);
  if (!data) return {};
  platform::Expected<std::vector<WidgetTransitData>> transits =
      platform::json::decodeArray<WidgetTransitData>(*data, WidgetTransitData::decode);
  if (!transits) return {};
  return std::move(transits).value();
}

std::optional<TransitsWidgetEntry> makeTransitsEntry(
    platform::Date date, const TransitsTimelineProvider::Snapshot& snapshot) {
  const platform::Date dayStart = transitDayStart(date, snapshot.timeZone);
  const std::vector<WidgetTransitData> day = transitsForDay(dayStart, snapshot.transits);
  if (day.empty()) return std::nullopt;
  const auto n = static_cast<int64_t>(day.size());
  const int64_t index = ((snapshot.pagerCounter % n) + n) % n;
  const WidgetTransitData& transit = day[static_cast<size_t>(index)];
  const platform::Date at = clampedInstant(date, dayStart);

  double progress = 1;
  const double total = transit.eventFinishAt.secondsSince(transit.eventStartsAt);
  if (total > 0) {
    const double p = at.secondsSince(transit.eventStartsAt) / total;
    progress = p <= 0 ? 0 : p > 1 ? 1 : p;
  }
  return TransitsWidgetEntry{
      date,
      {makeTillText(transit.eventFinishAt, snapshot.languageCode), transit.title, transit.subtitle,
       transit.planetAssetNames, progress,
       makeRemainingText(transit.eventFinishAt, at, snapshot.languageCode),
       std::to_string(index + 1) + "/" + std::to_string(n), makeTransitDeepLink(transit.id)}};
}

TransitsWidgetEntry makeStubTransitsEntry(platform::Date date) {
  const std::string language = savedLanguageCode();
  return {date,
          {makeTillText(platform::Date::fromUnix(kStubTransitEndUnixSeconds), language),
           localized("transits_widget_stub_title", language),
           platform::formatString(localized("transits_widget_subtitle_retrograde", language),
                                  {localized("astro_objects_palent_saturn", language),
                                   localized("zodiacs_pisces", language)}),
           {"PlanetObject_saturn"},
           0.1,
           platform::formatString(localizedForNumber("transits_remaining_days", 2, language),
                                  {int64_t{2}}),
           "1/7",
           makeTransitDeepLink("")}};
}

TransitsWidgetEntry TransitsTimelineProvider::placeholder(
    const platform::TimelineProviderContext&) const {
  return makeStubTransitsEntry(platform::Device::now());
}

void TransitsTimelineProvider::getSnapshot(
    const platform::TimelineProviderContext&,
    const std::function<void(TransitsWidgetEntry)>& completion) const {
  const platform::Date now = platform::Device::now();
  const Snapshot snapshot = loadSnapshot();
  std::optional<TransitsWidgetEntry> entry = makeTransitsEntry(now, snapshot);
  completion(entry ? std::move(*entry) : makeStubTransitsEntry(now));
}

void TransitsTimelineProvider::getTimeline(
    const platform::TimelineProviderContext&,
    const std::function<void(platform::Timeline<TransitsWidgetEntry>)>& completion) const {
  const platform::Date now = platform::Device::now();
  const Snapshot snapshot = loadSnapshot();
  std::vector<platform::Date> dates{now};
  for (platform::Date midnight : upcomingMidnights(now, snapshot.timeZone))
    dates.push_back(midnight);

  platform::Timeline<TransitsWidgetEntry> timeline;
  for (platform::Date date : dates) {
    std::optional<TransitsWidgetEntry> entry = makeTransitsEntry(date, snapshot);
    timeline.entries.push_back(entry ? std::move(*entry) : makeStubTransitsEntry(date));
  }
  timeline.policy =
      platform::TimelineReloadPolicy::after(calendarReloadDate(now, snapshot.timeZone));
  completion(std::move(timeline));
}

}  // namespace nivora

#include "NivoraWidgetExtension/Calendar/CalendarTimelineProvider.h"

#include "NivoraWidgetExtension/Calendar/CalendarTimeline.h"
#include "NivoraWidgetExtension/SharedStore.h"
#include "platform/foundation/Device.h"

namespace nivora {
namespace {

constexpr double kRetryWithoutData = 1800;

}  // namespace

SimpleEntry makeCalendarEntry(platform::Date date,
                              const std::optional<WidgetCalendarData>& record) {
  std::shared_ptr<const CalendarWidgetViewModel> calendar;
  if (record) {
    calendar = std::make_shared<CalendarWidgetViewModelImp>(*record, date);
  } else {
    calendar = std::make_shared<StubsCalendarViewModelImp>(date);
  }
  return {date, std::make_shared<NivoraWidgetViewModelImp>(nullptr, std::move(calendar),
                                                           WidgetType::calendar)};
}

SimpleEntry CalendarTimelineProvider::placeholder(const platform::TimelineProviderContext&) const {
  return makeCalendarEntry(platform::Device::now(), std::nullopt);
}

void CalendarTimelineProvider::getSnapshot(
    const platform::TimelineProviderContext& context,
    const std::function<void(SimpleEntry)>& completion) const {
  completion(placeholder(context));
}

void CalendarTimelineProvider::getTimeline(
    const platform::TimelineProviderContext& context,
    const std::function<void(platform::Timeline<SimpleEntry>)>& completion) const {
  const platform::Date now = platform::Device::now();
  const platform::TimeZone zone = platform::TimeZone::current();
  const platform::Date reload = calendarReloadDate(now, zone);

  const std::optional<std::vector<WidgetCalendarData>> records =
      readStoredArray<WidgetCalendarData>(SharedStoreKey::calendarDatesWidgetData,
                                          WidgetCalendarData::decode);
  if (!records || records->empty()) {
    completion({{placeholder(context)},
                platform::TimelineReloadPolicy::after(now.addingSeconds(kRetryWithoutData))});
    return;
  }

  platform::Timeline<SimpleEntry> timeline;
  for (const CalendarWidgetSlot& slot : calendarSlots(*records, now, zone))
    timeline.entries.push_back(makeCalendarEntry(slot.date, slot.event));
  if (timeline.entries.empty()) timeline.entries.push_back(placeholder(context));
  timeline.policy = platform::TimelineReloadPolicy::after(reload);
  completion(std::move(timeline));
}

}  // namespace nivora

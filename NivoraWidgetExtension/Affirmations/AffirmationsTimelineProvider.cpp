#include "NivoraWidgetExtension/Affirmations/AffirmationsTimelineProvider.h"

#include <thread>

#include "NivoraWidgetExtension/Affirmations/AffirmationImageCache.h"
#include "NivoraWidgetExtension/SharedStore.h"
#include "platform/foundation/Calendar.h"
#include "platform/foundation/Device.h"
#include "platform/net/Network.h"

namespace nivora {

SimpleEntry makeAffirmationEntry(platform::Date date,
                                 const std::optional<WidgetAffirmationModel>& record,
                                 AffirmationImage image) {
  std::shared_ptr<const AffirmationWidgetViewModel> affirmation;
  if (record) {
    affirmation = std::make_shared<AffirmationWidgetViewModelImp>(*record, std::move(image));
  } else {
    affirmation = std::make_shared<StubsAffirmationViewModelImp>();
  }
  return {date, std::make_shared<NivoraWidgetViewModelImp>(std::move(affirmation), nullptr,
                                                           WidgetType::affirmation)};
}

platform::Date firstAffirmationLoadDate() {
  std::unique_ptr<platform::UserDefaults> store = SharedStore();
  if (store) {
    if (auto date = store->date(SharedStoreKey::firstWidgetAffirmationLoadDate)) return *date;
  }
  return platform::Device::now();
}

std::optional<int64_t> affirmationIndex(int64_t count, platform::Date firstLoadDate) {
  if (count < 1) return std::nullopt;
  const platform::Calendar calendar = platform::Calendar::current();
  // Counted in local dates rather than whole 24-hour-ish days: a reference day whose midnight the
  // zone skipped starts at 01:00, and every later day start would then lie a whole day minus an
  // hour after it, repeating one record and shifting the rotation for good.
  const int64_t days = calendar
                           .localDayDifference(calendar.startOfDay(firstLoadDate),
                                               calendar.startOfDay(platform::Device::now()))
                           .value_or(0);
  return ((days % count) + count) % count;
}

std::optional<WidgetAffirmationModel> currentAffirmation() {
  std::optional<std::vector<WidgetAffirmationModel>> records =
      readStoredArray<WidgetAffirmationModel>(SharedStoreKey::affirmationsWidgetData,
                                              WidgetAffirmationModel::decode);
  if (!records || records->empty()) return std::nullopt;
  const std::optional<int64_t> index =
      affirmationIndex(static_cast<int64_t>(records->size()), firstAffirmationLoadDate());
  if (!index) return std::nullopt;
  if (*index < 0 || *index >= static_cast<int64_t>(records->size())) return records->front();
  return (*records)[static_cast<size_t>(*index)];
}

platform::Date nextAffirmationReloadDate() {
  const platform::Date now = platform::Device::now();
  const std::optional<platform::Date> next = platform::Calendar::current().nextDate(
      now, platform::TimeMatch{.hour = 0, .minute = 1, .second = std::nullopt});
  return next.value_or(now.addingSeconds(86400));
}

platform::Timeline<SimpleEntry> makeAffirmationsTimeline(platform::HTTPClient& client) {
  const std::optional<WidgetAffirmationModel> record = currentAffirmation();
  platform::Timeline<SimpleEntry> timeline;
  // The picture's cache file is named by a digest the network stack makes: without the stack
  // the widget cannot even tell whether it has the picture, and the request fails.
  if (record && !record->imageName.empty()) {
    if (const auto stack = platform::network(); !stack) {
      timeline.failure = stack.error();
      return timeline;
    }
  }
  AffirmationImage image = record ? loadAffirmationImage(client, record->imageName) : nullptr;
  timeline.entries.push_back(
      makeAffirmationEntry(platform::Device::now(), record, std::move(image)));
  timeline.policy = platform::TimelineReloadPolicy::after(nextAffirmationReloadDate());
  return timeline;
}

AffirmationsTimelineProvider::AffirmationsTimelineProvider(
    std::shared_ptr<platform::HTTPClient> client)
    : client_(std::move(client)) {}

SimpleEntry AffirmationsTimelineProvider::placeholder(
    const platform::TimelineProviderContext&) const {
  return makeAffirmationEntry(platform::Device::now(), std::nullopt);
}

void AffirmationsTimelineProvider::getSnapshot(
    const platform::TimelineProviderContext& context,
    const std::function<void(SimpleEntry)>& completion) const {
  completion(placeholder(context));
}

void AffirmationsTimelineProvider::getTimeline(
    const platform::TimelineProviderContext&,
    const std::function<void(platform::Timeline<SimpleEntry>)>& completion) const {
  std::thread([completion, client = client_] {
    completion(makeAffirmationsTimeline(*client));
  }).detach();
}

}  // namespace nivora

#include "NivoraWidgetExtension/NivoraWidgetBundle.h"

#include "NivoraWidgetExtension/Affirmations/AffirmationWidgetViews.h"
#include "NivoraWidgetExtension/Affirmations/AffirmationsTimelineProvider.h"
#include "NivoraWidgetExtension/Calendar/CalendarTimelineProvider.h"
#include "NivoraWidgetExtension/Calendar/CalendarWidgetViews.h"
#include "NivoraWidgetExtension/Localization.h"
#include "NivoraWidgetExtension/Transits/NextTransitIntent.h"
#include "NivoraWidgetExtension/Transits/TransitsTimelineProvider.h"
#include "NivoraWidgetExtension/Transits/TransitsWidgetViews.h"
#include "platform/widgetkit/TimelineProviderAdapter.h"

namespace nivora {
namespace {

using platform::WidgetFamily;

// The modifiers every home-screen widget applies, in this order.
platform::StaticConfiguration homeScreenConfiguration(
    const std::string& kind, std::shared_ptr<const platform::AnyTimelineProvider> provider,
    std::string_view displayNameKey, std::string_view descriptionKey) {
  const std::string language = savedLanguageCode();
  platform::StaticConfiguration configuration(kind, std::move(provider));
  configuration.configurationDisplayName(localized(displayNameKey, language))
      .description(localized(descriptionKey, language))
      .supportedFamilies({WidgetFamily::systemSmall, WidgetFamily::systemMedium})
      .contentMarginsDisabled();
  return configuration;
}

platform::json::Json describeEntry(const SimpleEntry& entry) { return describe(*entry.viewModel); }

platform::json::Json describeTransitsEntry(const TransitsWidgetEntry& entry) {
  return describe(entry.viewModel);
}

}  // namespace

platform::StaticConfiguration NivoraCalendarWidget::body() const {
  return homeScreenConfiguration(
      kind,
      platform::makeAnyTimelineProvider<SimpleEntry>(CalendarTimelineProvider{}, describeEntry,
                                                     NivoraCalendarWidgetEntryView),
      "calendar_widget_title", "calendar_widget_message");
}

platform::StaticConfiguration NivoraAffirmationsWidget::body() const {
  return homeScreenConfiguration(
      kind,
      platform::makeAnyTimelineProvider<SimpleEntry>(
          AffirmationsTimelineProvider{client}, describeEntry, NivoraAffirmationsWidgetEntryView),
      "affirmation_widget_title", "affirmation_widget_message");
}

platform::StaticConfiguration NivoraTransitsWidget::body() const {
  return homeScreenConfiguration(
      kind,
      platform::makeAnyTimelineProvider<TransitsWidgetEntry>(
          TransitsTimelineProvider{}, describeTransitsEntry, TransitsWidgetEntryView),
      "transits_widget_title", "transits_widget_message");
}

std::vector<platform::WidgetConfiguration> NivoraWidgetBundle::body() const {
  std::vector<platform::WidgetConfiguration> widgets;
  widgets.push_back({"NivoraCalendarWidget", NivoraCalendarWidget{}.body()});
  widgets.push_back({"NivoraAffirmationsWidget", NivoraAffirmationsWidget{client_}.body()});
  widgets.push_back({"NivoraTransitsWidget", NivoraTransitsWidget{}.body()});
  widgets.push_back({"NivoraLiveActivityWidget", NivoraLiveActivityWidget{}.body()});
  widgets.push_back({"OnboardingLiveActivityWidget", OnboardingLiveActivityWidget{}.body()});
  return widgets;
}

std::vector<platform::AppIntentRegistration> NivoraWidgetBundle::intents() const {
  return {platform::appIntent<NextTransitIntent>()};
}

}  // namespace nivora

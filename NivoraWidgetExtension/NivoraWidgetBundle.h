#pragma once
// The widget extension's catalogue: the five widgets it offers, in order, with their kinds,
// families and gallery texts. The providers and views of each widget plug in here.

#include <string>
#include <vector>

#include "NivoraWidgetExtension/LiveActivities/NivoraLiveActivityWidget.h"
#include "NivoraWidgetExtension/LiveActivities/OnboardingLiveActivityWidget.h"
#include "platform/widgetkit/WidgetConfiguration.h"

namespace nivora {

// The three home-screen widgets. Each holds the kind string that identifies it to the platform.
struct NivoraCalendarWidget {
  std::string kind = "NivoraCalendarWidget";
  platform::StaticConfiguration body() const;
};

struct NivoraAffirmationsWidget {
  std::string kind = "NivoraAffirmationsWidget";
  platform::StaticConfiguration body() const;
};

struct NivoraTransitsWidget {
  std::string kind = "NivoraTransitsWidget";
  platform::StaticConfiguration body() const;
};

class NivoraWidgetBundle final : public platform::WidgetBundle {
 public:
  // Calendar, affirmations, transits, moon-event activity, onboarding activity. Rebuilt at every
  // call, so the display names follow the saved language of the moment.
  std::vector<platform::WidgetConfiguration> body() const override;
  // The pager button's NextTransitIntent.
  std::vector<platform::AppIntentRegistration> intents() const override;
};

}  // namespace nivora

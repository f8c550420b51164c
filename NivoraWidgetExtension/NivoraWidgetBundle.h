#pragma once
// The widget extension's catalogue: the five widgets it offers, in order, with their kinds,
// families and gallery texts. The providers and views of each widget plug in here.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "NivoraWidgetExtension/LiveActivities/NivoraLiveActivityWidget.h"
#include "NivoraWidgetExtension/LiveActivities/OnboardingLiveActivityWidget.h"
#include "platform/net/HTTPClient.h"
#include "platform/widgetkit/WidgetConfiguration.h"

namespace nivora {

// The three home-screen widgets. Each holds the kind string that identifies it to the platform.
struct NivoraCalendarWidget {
  std::string kind = "NivoraCalendarWidget";
  platform::StaticConfiguration body() const;
};

struct NivoraAffirmationsWidget {
  std::shared_ptr<platform::HTTPClient> client;  // fetches the affirmation pictures
  std::string kind = "NivoraAffirmationsWidget";
  platform::StaticConfiguration body() const;
};

struct NivoraTransitsWidget {
  std::string kind = "NivoraTransitsWidget";
  platform::StaticConfiguration body() const;
};

class NivoraWidgetBundle final : public platform::WidgetBundle {
 public:
  // The widgets download through `client` (the program's entry point passes the real one).
  explicit NivoraWidgetBundle(std::shared_ptr<platform::HTTPClient> client)
      : client_(std::move(client)) {}

  // Calendar, affirmations, transits, moon-event activity, onboarding activity. Rebuilt at every
  // call, so the display names follow the saved language of the moment.
  std::vector<platform::WidgetConfiguration> body() const override;
  // The pager button's NextTransitIntent.
  std::vector<platform::AppIntentRegistration> intents() const override;

 private:
  std::shared_ptr<platform::HTTPClient> client_;
};

}  // namespace nivora

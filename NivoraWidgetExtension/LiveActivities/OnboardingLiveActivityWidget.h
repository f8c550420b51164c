#pragma once
// The onboarding Live Activity: a static branded strip on the lock screen and the onboarding
// picture in the Dynamic Island, whatever its records hold. Nothing of it carries a tap target.

#include "NivoraWidgetExtension/LiveActivities/OnboardingLiveActivityAttributes.h"
#include "platform/ui/View.h"
#include "platform/widgetkit/ActivityConfiguration.h"

namespace nivora {

using OnboardingLiveActivityContext =
    platform::ActivityViewContext<OnboardingLiveActivityAttributes>;

// The picture and "Nivora" (main bundle, device language) on black; the context is not read.
platform::ui::View OnboardingLiveActivityView(const OnboardingLiveActivityContext& context);

struct OnboardingLiveActivityWidget {
  platform::ActivityConfiguration body() const;

  static platform::ui::View lockScreen(const OnboardingLiveActivityContext& context);
  static platform::DynamicIsland dynamicIsland(const OnboardingLiveActivityContext& context);
  static platform::json::Json describe(const OnboardingLiveActivityContext& context);
};

}  // namespace nivora

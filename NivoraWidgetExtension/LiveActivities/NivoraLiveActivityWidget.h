#pragma once
// The moon-event Live Activity's configuration: the lock-screen view on a dark backdrop, and the
// Dynamic Island (four expanded regions; compact leading and trailing; minimal). The compact
// countdown gets a width measured at every render for the time left then.

#include <string_view>

#include "NivoraWidgetExtension/LiveActivities/NivoraLiveActivityView.h"
#include "platform/widgetkit/ActivityConfiguration.h"

namespace nivora {

struct NivoraLiveActivityWidget {
  platform::ActivityConfiguration body() const;

  static platform::ui::View lockScreen(const NivoraLiveActivityContext& context);
  static platform::DynamicIsland dynamicIsland(const NivoraLiveActivityContext& context);

  // The event's moon picture, clipped to a circle, on a gold circle.
  static platform::ui::View eventIcon(const NivoraLiveActivityContext& context, double circleSize,
                                      double imageSize);

  // The text whose widest digit variant the compact countdown reserves: "00:00" under an hour
  // (and when the time is past), "0:00:00" under ten hours, "00:00:00" otherwise (also for a time
  // left that is not a number).
  static std::string_view compactTimerTemplate(double secondsLeft);
  // The widest of the template's ten digit variants in "Roobert-SemiBold" 12 (the semibold
  // system face when that is not packaged), rounded up to a whole point, plus 2.
  static double compactTimerWidth(platform::Date until);

  // What the presentations derive, for the host's printout.
  static platform::json::Json describe(const NivoraLiveActivityContext& context);
};

}  // namespace nivora

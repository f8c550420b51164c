#pragma once
// The moon-event Live Activity on the lock screen, and the pieces the Dynamic Island reuses: the
// status line, the self-updating countdown and the timeline bar over the last eight hours before
// the event. Views are built anew at every render from the values handed over; the marker and the
// highlight are placed for the clock's instant at that render.

#include <optional>
#include <string>

#include "NivoraWidgetExtension/LiveActivities/NivoraLiveActivityAttributes.h"
#include "platform/ui/View.h"
#include "platform/widgetkit/ActivityConfiguration.h"

namespace nivora {

using NivoraLiveActivityContext = platform::ActivityViewContext<NivoraLiveActivityAttributes>;

// The lock screen's colours (the island keeps its own hexadecimal gold and grey).
struct LiveActivityColors {
  static constexpr platform::ui::ColorValue activityGold{0.97, 0.71, 0.30};
  static constexpr platform::ui::ColorValue subtitleGrey{0.55, 0.55, 0.55};
  static constexpr platform::ui::ColorValue badgeOutline{0.46, 0.46, 0.46, 0.5};
  static constexpr platform::ui::ColorValue trackBrown{0.45, 0.35, 0.22};
  static constexpr platform::ui::ColorValue elapsedBrown{0.455, 0.376, 0.286};
  static constexpr platform::ui::ColorValue ballHighlight{1.0, 0.92, 0.65};
  // Behind the lock-screen presentations of both activities.
  static constexpr platform::ui::ColorValue activityBackdrop{0.1, 0.1, 0.1};
};

// "live_activity.happening_now" when stale, else "live_activity.is_coming", from the main
// bundle's default table in the device's language, upper-cased without regard to locale. A
// missing entry shows the key, upper-cased.
std::string statusText(bool isStale);

// The platform's self-updating countdown to `end` from the earlier of now and `end`: "M:SS", with
// hours in front from one hour left, zero from `end` on; "Roobert-SemiBold" at `fontSize` with
// digits of equal width.
platform::ui::View countdownText(platform::Date end, double fontSize);

// A thin bar over the eight hours before the event: the gold shrinks toward the right end as the
// event nears, and a marker shows where the moment half the time left ahead (at most 14 minutes)
// falls, with the next 28 minutes highlighted after it.
struct LiveActivityTimelineBar {
  static constexpr double progressWindow = 28'800;  // seconds, ending at the event
  static constexpr double highlightSpan = 1'680;    // seconds
  static constexpr double height = 8;

  platform::Date eventEndDate;
  bool isStale = false;
  std::optional<double> ballSize;  // diameter of the marker; none: no marker

  // The marker's centre, in points from the bar's left edge, for the clock's instant.
  double ballCenterX(double barWidth, double ballSize) const;
  // The highlighted segment's length after a marker at `ballCenterX`: 28 minutes' worth of the
  // bar, cut at its right end.
  static double highlightLength(double barWidth, double ballCenterX);

  platform::ui::View body() const;
};

// The lock-screen view from plain values, so it can be drawn without an activity.
struct NivoraLiveActivityContentView {
  EventType eventType = EventType::fullMoon;
  std::string eventTitle;
  platform::Date eventEndDate;
  bool isStale = false;
  bool showsBall = false;

  platform::ui::View body() const;
};

// The lock-screen view of an activity; tapping it opens the "lock_screen" URL.
platform::ui::View NivoraLiveActivityView(const NivoraLiveActivityContext& context);

}  // namespace nivora

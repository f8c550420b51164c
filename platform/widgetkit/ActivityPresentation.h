#pragma once
// Where the platform shows a Live Activity, and how the host places the activity's views there.
// The sizes are this host's stand-ins for the phone's (the platform does not publish them):
//
//   presentation      width                          height
//   lock screen       screen width - 32 (361)        the content's, at most 160
//   expanded island   screen width - 22 (371)        the content's, 37 to 160
//   compact leading   the content's + 12, 37 to 120  37
//   compact trailing  the content's + 12, 37 to 120  37
//   minimal           37                             37
//
// (in brackets: on the default iphone-15, 393 points wide). The island is a black shape: a
// rounded rectangle of corner radius 44 when expanded, a capsule otherwise (a circle when
// minimal). In the expanded island (insets: top 8, sides 18, bottom 16) the leading and trailing
// regions sit at its top corners beside the camera, the center region between them below the
// camera's 37-point band, and the bottom region 4 points under all three across the whole width.
// Every island presentation is drawn in the dark colour scheme.

#include <array>
#include <string_view>

#include "platform/ui/Layout.h"
#include "platform/widgetkit/ActivityConfiguration.h"

namespace platform {

enum class ActivityPresentation { lockScreen, expanded, compactLeading, compactTrailing, minimal };

inline constexpr std::array<ActivityPresentation, 5> kActivityPresentations{
    ActivityPresentation::lockScreen, ActivityPresentation::expanded,
    ActivityPresentation::compactLeading, ActivityPresentation::compactTrailing,
    ActivityPresentation::minimal};

// "lockScreen", "expanded", "compactLeading", "compactTrailing", "minimal".
std::string_view activityPresentationName(ActivityPresentation presentation);
// The same in file-name form: "lock-screen", "expanded", "compact-leading", ...
std::string_view activityPresentationFileName(ActivityPresentation presentation);

// The view the platform draws for the presentation: the lock-screen view as the widget built it,
// or the island's elements placed in the island's shape.
ui::View activityPresentationView(const ActivityContent& content,
                                  ActivityPresentation presentation);

// The size the presentation is drawn at on a screen `screenWidth` points wide (the table above),
// `view` being activityPresentationView's answer.
ui::Size activityPresentationSize(const ui::View& view, ActivityPresentation presentation,
                                  double screenWidth, const ui::Environment& environment,
                                  const ui::TextMeasurer& measurer, const ui::AssetSizes& assets);

}  // namespace platform

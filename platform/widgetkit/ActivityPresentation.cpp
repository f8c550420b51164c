#include "platform/widgetkit/ActivityPresentation.h"

#include <algorithm>
#include <cmath>

namespace platform {
namespace {

using namespace ui;
using Position = DynamicIslandExpandedRegion::Position;

constexpr double kLockScreenMargin = 16;  // each side of the screen
constexpr double kExpandedMargin = 11;    // each side of the screen
constexpr double kMaximumHeight = 160;    // lock screen and expanded island
constexpr double kIslandHeight = 37;      // the compact island, and the camera it surrounds
constexpr double kExpandedCornerRadius = 44;
constexpr double kCompactInset = 6;  // between a compact element and the island's edges
constexpr double kMaximumCompactWidth = 120;
constexpr EdgeInsets kExpandedInsets{8, 18, 16, 18};
constexpr double kExpandedSpacing = 4;  // between the top regions and the bottom one

// The regions at one place, above each other in declaration order, each keeping its priority.
View region(const DynamicIsland& island, Position position) {
  std::vector<View> views;
  double priority = 0;
  for (const DynamicIslandExpandedRegion& r : island.expanded) {
    if (r.position != position) continue;
    views.push_back(r.content);
    priority = std::max(priority, r.priority);
  }
  if (views.empty()) return EmptyView();
  View stack = views.size() == 1 ? views.front() : VStack(HorizontalAlignment::center, 0, views);
  return stack.layoutPriority(priority);
}

View expandedIsland(const DynamicIsland& island) {
  const View top = HStack(VerticalAlignment::top, 0,
                          {region(island, Position::leading),
                           region(island, Position::center)
                               .padding(EdgeInsets{kIslandHeight - kExpandedInsets.top, 0, 0, 0})
                               .frame(FrameLimits{.maxWidth = kInfinity}, Alignment::top()),
                           region(island, Position::trailing)});
  return VStack(HorizontalAlignment::center, kExpandedSpacing,
                {top, region(island, Position::bottom).frame(FrameLimits{.maxWidth = kInfinity})})
      .padding(kExpandedInsets)
      .frame(FrameLimits{.maxWidth = kInfinity, .maxHeight = kInfinity}, Alignment::top())
      .background(RoundedRectangle(kExpandedCornerRadius, RoundedCornerStyle::continuous)
                      .fill(Color::black()))
      .environment(ColorScheme::dark);
}

View compactIsland(const View& element, const Shape& shape) {
  return element.frame(FrameLimits{.maxWidth = kInfinity, .maxHeight = kInfinity})
      .background(shape.fill(Color::black()))
      .environment(ColorScheme::dark);
}

double clamp(double value, double low, double high) {
  return std::isfinite(value) ? std::clamp(value, low, high) : high;
}

struct Names {
  std::string_view name, fileName;
};
// In the order of ActivityPresentation.
constexpr Names kNames[] = {{"lockScreen", "lock-screen"},
                            {"expanded", "expanded"},
                            {"compactLeading", "compact-leading"},
                            {"compactTrailing", "compact-trailing"},
                            {"minimal", "minimal"}};

}  // namespace

std::string_view activityPresentationName(ActivityPresentation presentation) {
  return kNames[static_cast<size_t>(presentation)].name;
}

std::string_view activityPresentationFileName(ActivityPresentation presentation) {
  return kNames[static_cast<size_t>(presentation)].fileName;
}

View activityPresentationView(const ActivityContent& content, ActivityPresentation presentation) {
  const DynamicIsland& island = content.dynamicIsland;
  switch (presentation) {
    case ActivityPresentation::lockScreen:
      return content.lockScreen;
    case ActivityPresentation::expanded:
      return expandedIsland(island);
    case ActivityPresentation::compactLeading:
      return compactIsland(island.compactLeading, Capsule());
    case ActivityPresentation::compactTrailing:
      return compactIsland(island.compactTrailing, Capsule());
    case ActivityPresentation::minimal:
      return compactIsland(island.minimal, Circle());
  }
  return content.lockScreen;
}

Size activityPresentationSize(const View& view, ActivityPresentation presentation,
                              double screenWidth, const Environment& environment,
                              const TextMeasurer& measurer, const AssetSizes& assets) {
  switch (presentation) {
    case ActivityPresentation::lockScreen:
    case ActivityPresentation::expanded: {
      const bool lockScreen = presentation == ActivityPresentation::lockScreen;
      const double width = screenWidth - 2 * (lockScreen ? kLockScreenMargin : kExpandedMargin);
      const Size fitted = sizeThatFits(view, {width, std::nullopt}, environment, measurer, assets);
      return {width,
              clamp(std::ceil(fitted.height), lockScreen ? 1 : kIslandHeight, kMaximumHeight)};
    }
    case ActivityPresentation::compactLeading:
    case ActivityPresentation::compactTrailing: {
      const Size fitted =
          sizeThatFits(view, ProposedSize::unspecified(), environment, measurer, assets);
      return {
          clamp(std::ceil(fitted.width) + 2 * kCompactInset, kIslandHeight, kMaximumCompactWidth),
          kIslandHeight};
    }
    case ActivityPresentation::minimal:
      return {kIslandHeight, kIslandHeight};
  }
  return {kIslandHeight, kIslandHeight};
}

}  // namespace platform

/*
 * Builds every onboarding presentation from one picture and one localized title. body() ties the
 * attributes type to lockScreen, dynamicIsland and describe, and lockScreen wraps the strip view
 * with the backdrop tint and the dark scheme. The context is passed along but its values are not
 * used.
 */
#include "NivoraWidgetExtension/LiveActivities/OnboardingLiveActivityWidget.h"

#include "NivoraWidgetExtension/LiveActivities/NivoraLiveActivityView.h"
#include "platform/bundle/Bundle.h"

namespace nivora {
namespace {

using namespace platform::ui;
using Position = platform::DynamicIslandExpandedRegion::Position;

constexpr const char* kPicture = "onb_activity_img";

std::string title() { return platform::Bundle::main().localizedString("Nivora", ""); }

// Has no frame of its own, so each place decides the size: the strip sets 40 by 40, the island
// leaves it to the region.
View picture() { return Image(kPicture).resizable().scaledToFit(); }

}  // namespace

View OnboardingLiveActivityView(const OnboardingLiveActivityContext&) {
  // The trailing Spacer takes up the remaining width, which keeps picture and title at the leading
  // edge and lets the black background span the strip.
  return HStack(VerticalAlignment::center, 12,
                {picture().frame(40, 40),
                 Text(title())
                     .font(Font::system(18, FontWeight::semibold))
                     .foregroundColor(Color::white())
                     .id("title"),
                 Spacer()})
      .padding(EdgeSet::horizontal(), 16)
      .padding(EdgeSet::vertical(), 12)
      .background(View(Color::black()).ignoresSafeArea());
}

platform::ActivityConfiguration OnboardingLiveActivityWidget::body() const {
  return platform::ActivityConfiguration::of<OnboardingLiveActivityAttributes>(
      "onboarding", lockScreen, dynamicIsland, describe);
}

View OnboardingLiveActivityWidget::lockScreen(const OnboardingLiveActivityContext& context) {
  return OnboardingLiveActivityView(context)
      .activityBackgroundTint(LiveActivityColors::activityBackdrop)
      .environment(ColorScheme::dark);
}

platform::DynamicIsland OnboardingLiveActivityWidget::dynamicIsland(
    const OnboardingLiveActivityContext&) {
  platform::DynamicIsland island;
  island.expanded = {{Position::center, 0, picture()}};
  // Left empty on purpose, so the compact island shows the picture once, on the trailing side.
  island.compactLeading = EmptyView();
  island.compactTrailing = picture();
  island.minimal = picture();
  return island;
}

platform::json::Json OnboardingLiveActivityWidget::describe(const OnboardingLiveActivityContext&) {
  return {{"title", title()}};
}

}  // namespace nivora

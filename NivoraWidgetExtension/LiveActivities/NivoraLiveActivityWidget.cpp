/*
 * Configures the moon-event activity and builds its Dynamic Island. `body()` hands the platform
 * three functions, which draw the lock screen, fill the island and describe the activity as JSON,
 * each from the context alone. The island reuses the lock screen's timeline bar, countdown and
 * status text with smaller sizes and its own colours. Its compact timer gets a width measured from
 * the font, chosen by the time left on the device clock at that moment.
 */
#include "NivoraWidgetExtension/LiveActivities/NivoraLiveActivityWidget.h"

#include <algorithm>
#include <cmath>

#include "NivoraUI/Style/FontFace.h"
#include "NivoraUI/Style/UIColorHex.h"
#include "platform/foundation/Device.h"
#include "platform/ui/Drawing.h"
#include "platform/ui/ViewNode.h"

namespace nivora {
namespace {

using namespace platform::ui;
using Position = platform::DynamicIslandExpandedRegion::Position;

Font face(std::string_view name, double size) { return Font::custom(std::string(name), size); }

ColorValue islandGold() { return UIColorFromHex("F7B64D", 1); }
ColorValue islandGrey() { return UIColorFromHex("ACACAC", 1); }

constexpr double kIslandBallSize = 12;
constexpr double kCompactTimerFontSize = 12;

// Tapping a compact or minimal island opens the "dynamic_island" URL, when there is one.
View withIslandURL(const View& view, const NivoraLiveActivityContext& context) {
  if (std::optional<platform::URL> url = liveActivityURL(context.attributes, "dynamic_island"))
    return view.widgetURL(url->absoluteString());
  return view;
}

}  // namespace

platform::ActivityConfiguration NivoraLiveActivityWidget::body() const {
  return platform::ActivityConfiguration::of<NivoraLiveActivityAttributes>("moon-event", lockScreen,
                                                                           dynamicIsland, describe);
}

// The tint and the dark scheme are added here and not in `NivoraLiveActivityView`, so that view
// drawn on its own has neither.
View NivoraLiveActivityWidget::lockScreen(const NivoraLiveActivityContext& context) {
  return NivoraLiveActivityView(context)
      .activityBackgroundTint(LiveActivityColors::activityBackdrop)
      .environment(ColorScheme::dark);
}

// Shared by the expanded, compact and minimal island, which differ in the two sizes: 30 and 24
// when expanded, 24 and 19 otherwise. The image is clipped to its own circle, so its corners
// cannot cover the gold ring around it.
View NivoraLiveActivityWidget::eventIcon(const NivoraLiveActivityContext& context,
                                         double circleSize, double imageSize) {
  return ZStack(Alignment::center(), {Circle().fill(islandGold()).frame(circleSize, circleSize),
                                      Image(iconAssetName(context.attributes.eventType))
                                          .resizable()
                                          .scaledToFit()
                                          .frame(imageSize, imageSize)
                                          .clipShape(Circle())})
      .id("eventIcon");
}

platform::DynamicIsland NivoraLiveActivityWidget::dynamicIsland(
    const NivoraLiveActivityContext& context) {
  const NivoraLiveActivityAttributes& attributes = context.attributes;
  platform::DynamicIsland island;

  // Collected in a vector because the countdown below joins the bar only while the activity is not
  // stale. The marker is 12 here against 18 on the lock screen, and the bar itself drops it when
  // stale.
  std::vector<View> bottom{LiveActivityTimelineBar{
      attributes.eventEndDate, context.isStale,
      markerRequested(context.state) ? std::optional<double>(kIslandBallSize) : std::nullopt}
                               .body()
                               .id("timelineBar")};
  if (!context.isStale) {
    bottom.push_back(countdownText(attributes.eventEndDate, 12)
                         .foregroundColor(Color::white())
                         .multilineTextAlignment(TextAlignment::trailing)
                         .frame(FrameLimits{.maxWidth = kInfinity}, Alignment::trailing())
                         .id("countdown")
                         .padding(EdgeSet::of(Edge::trailing), 20));
  }
  island.expanded = {
      {Position::leading, 0,
       Image("LA_App_Icon")
           .resizable()
           .scaledToFit()
           .frame(30, 30)
           .padding(EdgeSet::of(Edge::leading), 6)
           .padding(EdgeSet::of(Edge::top), 6)},
      {Position::trailing, 0,
       eventIcon(context, 30, 24)
           .padding(EdgeSet::of(Edge::trailing), 6)
           .padding(EdgeSet::of(Edge::top), 6)},
      {Position::center, 0,
       VStack(HorizontalAlignment::center, 2,
              {Text(attributes.eventTitle)
                   .font(face(FontFace::roobertSemiBold, 14))
                   .foregroundColor(Color::white())
                   .lineLimit(1)
                   .id("title"),
               Text(statusText(context.isStale))
                   .font(face(FontFace::roobertMedium, 10))
                   .foregroundColor(islandGrey())
                   .id("status")})},
      {Position::bottom, 0, VStack(HorizontalAlignment::center, 4, std::move(bottom))},
  };
  island.compactLeading = withIslandURL(eventIcon(context, 24, 19), context);
  // Unlike the expanded countdown, this one does not depend on staleness; from the end date on it
  // stands at zero. The frame has a fixed width, so the text's changing length does not resize the
  // island.
  island.compactTrailing =
      withIslandURL(countdownText(attributes.eventEndDate, kCompactTimerFontSize)
                        .foregroundColor(islandGold())
                        .multilineTextAlignment(TextAlignment::trailing)
                        .frame(compactTimerWidth(attributes.eventEndDate), std::nullopt)
                        .id("countdown"),
                    context);
  island.minimal = withIslandURL(eventIcon(context, 24, 19), context);
  return island;
}

// Gives the longest shape the countdown can take from now on: 3599 seconds fit "00:00", 3600
// already need "0:00:00", and 36000 need "00:00:00". The time left only shrinks, so a width chosen
// at one render still fits later. A past date gives a negative number and the shortest shape.
std::string_view NivoraLiveActivityWidget::compactTimerTemplate(double secondsLeft) {
  if (secondsLeft < 3'600) return "00:00";
  if (secondsLeft < 36'000) return "0:00:00";
  return "00:00:00";  // also NaN, which compares false above
}

double NivoraLiveActivityWidget::compactTimerWidth(platform::Date until) {
  const std::string_view pattern =
      compactTimerTemplate(until.secondsSince(platform::Device::now()));
  // Without the drawing stack (a broken install) the digits are measured at a fixed width.
  const auto drawing = platform::ui::drawing();
  // Three outcomes: the packaged font with the real measurer, the system font with the real
  // measurer when the face is absent or the query fails, or the system font with fixed widths when
  // there is no drawing stack.
  const bool packaged =
      drawing && (*drawing)->hasFontFace(FontFace::roobertSemiBold).value_or(false);
  const Font font = packaged ? face(FontFace::roobertSemiBold, kCompactTimerFontSize)
                             : Font::system(kCompactTimerFontSize, FontWeight::semibold);
  const std::shared_ptr<const TextMeasurer> measurer =
      drawing ? (*drawing)->textMeasurer() : std::make_shared<const FixedWidthTextMeasurer>();
  double widest = 0;
  // Tries the pattern with every digit in all places, such as "1:11:11", and keeps the widest, so
  // no mix of digits needs more room. The text is copied from `pattern` on each pass because the
  // replacement uses up its zeros.
  for (char digit = '0'; digit <= '9'; ++digit) {
    std::string text(pattern);
    std::replace(text.begin(), text.end(), '0', digit);
    widest = std::max(widest, measurer->measure(text, {font, 0}, std::nullopt, 1).size.width);
  }
  // Rounds up to whole points and adds 2 to spare: a widest text of 30.2 gives 33.
  return std::ceil(widest) + 2;
}

platform::json::Json NivoraLiveActivityWidget::describe(const NivoraLiveActivityContext& context) {
  const NivoraLiveActivityAttributes& attributes = context.attributes;
  // One reading of the clock serves both the template and the countdown text, so those two cannot
  // fall on different sides of an hour.
  const platform::Date now = platform::Device::now();
  const double secondsLeft = attributes.eventEndDate.secondsSince(now);
  // A missing URL becomes JSON null, so its key stays present. The declared return type is needed
  // because the two returns have different types.
  auto url = [&](std::string_view placement) -> platform::json::Json {
    if (auto u = liveActivityURL(attributes, placement)) return u->absoluteString();
    return nullptr;
  };
  // Uses the same clamped interval as `countdownText`, so a past event is described with the zero
  // that the views show.
  const TimerTextNode countdown{
      {std::min(now, attributes.eventEndDate), attributes.eventEndDate}, true, true};
  return {
      {"status", liveActivityStatus(context.isStale) == LiveActivityStatus::happening ? "happening"
                                                                                      : "upcoming"},
      {"statusText", statusText(context.isStale)},
      {"markerShown", markerRequested(context.state) && !context.isStale},
      {"countdown", timerText(countdown, now)},
      {"lockScreenURL", url("lock_screen")},
      {"dynamicIslandURL", url("dynamic_island")},
      {"compactTimerTemplate", std::string(compactTimerTemplate(secondsLeft))},
      {"compactTimerWidth", compactTimerWidth(attributes.eventEndDate)}};
}

}  // namespace nivora

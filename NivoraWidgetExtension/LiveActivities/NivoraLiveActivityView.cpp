/*
 * Builds the lock-screen view of a moon event and the pieces it is made of.
 * `NivoraLiveActivityView` copies plain values out of the activity's context into
 * `NivoraLiveActivityContentView`, whose body stacks a header row over the timeline bar and lays
 * the event icon on the bar's end; the URL is attached last. Staleness is handed in and never
 * worked out from the date: it picks the status text, removes the countdown and marker, and fills
 * the bar. The clock is read through `Device::now()`, so a view's positions hold for the moment
 * they were computed.
 */
#include "NivoraWidgetExtension/LiveActivities/NivoraLiveActivityView.h"

#include <algorithm>
#include <cmath>

#include "NivoraUI/Style/FontFace.h"
#include "platform/bundle/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/TextCase.h"

namespace nivora {
namespace {

using namespace platform::ui;
using Colors = LiveActivityColors;

Font face(std::string_view name, double size) { return Font::custom(std::string(name), size); }

constexpr double kLockScreenBallSize = 18;

}  // namespace

std::string statusText(bool isStale) {
  const char* key = isStale ? "live_activity.happening_now" : "live_activity.is_coming";
  return platform::uppercased(platform::Bundle::main().localizedString(key, ""));
}

View countdownText(platform::Date end, double fontSize) {
  // Keeps the interval's start from passing its end. For an event already over, both become `end`,
  // an empty interval that leaves the countdown at zero.
  const platform::Date start = std::min(platform::Device::now(), end);
  return TimerText({start, end}, /*countsDown=*/true, /*showsHours=*/true)
      .font(face(FontFace::roobertSemiBold, fontSize))
      .monospacedDigit();
}

double LiveActivityTimelineBar::ballCenterX(double barWidth, double ballSize) const {
  const double remaining = eventEndDate.secondsSince(platform::Device::now());
  // The marker stands for a moment half the remaining time ahead, at most 840 seconds. With 3600
  // seconds left the lead is 840, so p = 1 - 2760 / 28800, about 0.904, or 271.25 on a bar 300
  // wide. With 600 left the lead is 300 and the marker sits at 296.875. A past event gets no lead,
  // and p is clamped to 1.
  const double lead = remaining >= 0 ? std::min(remaining, highlightSpan) * 0.5 : 0;
  double p = 1 - (remaining - lead) / progressWindow;
  // NaN has to be caught first, because `std::clamp` would hand it back unchanged and the marker
  // would get no usable position.
  p = std::isnan(p) ? 0 : std::clamp(p, 0.0, 1.0);
  // Keeps the marker's left edge on the bar: a ball of 18 is centred no further left than 9. The
  // right end has no such limit, so at the event's time half the ball reaches past the bar.
  return std::max(barWidth * p, ballSize / 2);
}

double LiveActivityTimelineBar::highlightLength(double barWidth, double ballCenterX) {
  // On a bar 300 wide the full length is 300 * 1680 / 28800 = 17.5. A marker at 296.875 leaves
  // 3.125, and one centred beyond a very narrow bar gives a negative rest, which becomes 0.
  const double length = std::min(barWidth - ballCenterX, barWidth * highlightSpan / progressWindow);
  return length > 0 ? length : 0;
}

View LiveActivityTimelineBar::body() const {
  // The running progress view counts down by itself between renders. Scaling x by -1 mirrors it,
  // so the gold that remains lies against the right end: with one hour left, the last eighth.
  // Scaling y by 2 thickens it.
  const View track = isStale
                         ? Capsule(RoundedCornerStyle::continuous).fill(Colors::activityGold)
                         : ProgressView({eventEndDate.addingSeconds(-progressWindow), eventEndDate},
                                        /*countsDown=*/true)
                               .tint(Colors::activityGold)
                               .scaleEffect(-1, 2);
  std::vector<View> layers{
      track.frame(std::nullopt, height)
          .background(Capsule(RoundedCornerStyle::continuous).fill(Colors::trackBrown))
          .id("track")};
  if (ballSize && !isStale) {
    // The closure runs at layout, when the width is known and `body()` may have returned, so it
    // holds copies of the bar and the ball size instead of `this`. The marker's clock reading
    // therefore happens at layout too.
    layers.push_back(GeometryReader([bar = *this, b = *ballSize](Size size) {
      const double w = size.width;
      const double h = size.height;
      const double x = bar.ballCenterX(w, b);
      const double segment = highlightLength(w, x);
      // Covers the track with brown up to the marker and gold after it. The capsule clip rounds
      // the rectangles' square ends; the marker stays outside this stack because a ball of 12 or
      // 18 would be cut down to the bar's height of 8.
      const View elapsed = ZStack(Alignment::leading(),
                                  {Rectangle().fill(Colors::elapsedBrown).frame(x, h).id("elapsed"),
                                   Rectangle()
                                       .fill(Colors::activityGold)
                                       .frame(segment, h)
                                       .offset(x, 0)
                                       .id("highlight")})
                               .frame(w, h, Alignment::leading())
                               .clipShape(Capsule(RoundedCornerStyle::continuous));
      const View marker =
          Circle()
              .fill(LinearGradient{Gradient::colors({Colors::ballHighlight, Colors::activityGold}),
                                   UnitPoint::top(), UnitPoint::bottom()})
              .frame(b, b)
              .shadow(Colors::activityGold.opacity(0.8), 6)
              .id("marker")
              .position(x, h / 2);
      return ZStack(Alignment::topLeading(), {elapsed, marker});
    }));
  }
  return ZStack(Alignment::center(), std::move(layers)).frame(std::nullopt, height);
}

View NivoraLiveActivityContentView::body() const {
  std::vector<View> header{VStack(HorizontalAlignment::leading, 0,
                                  {Image("LA_App_Icon")
                                       .resizable()
                                       .scaledToFit()
                                       .frame(30, 30)
                                       .padding(EdgeSet::of(Edge::bottom), 6),
                                   Text(eventTitle)
                                       .font(face(FontFace::roobertSemiBold, 17))
                                       .foregroundColor(Color::white())
                                       .lineLimit(1)
                                       .id("title"),
                                   Text(statusText(isStale))
                                       .font(face(FontFace::roobertSemiBold, 12))
                                       .foregroundColor(Colors::subtitleGrey)
                                       .tracking(0.5)
                                       .id("status")}),
                           Spacer()};
  if (!isStale) {
    // The top padding of 36 equals the app icon's 30 plus the 6 below it, so in this top-aligned
    // row the badge starts level with the title.
    header.push_back(countdownText(eventEndDate, 16)
                         .multilineTextAlignment(TextAlignment::center)
                         .foregroundColor(Color::white())
                         .frame(80, 35)
                         .overlay(RoundedRectangle(24, RoundedCornerStyle::continuous)
                                      .stroke(Colors::badgeOutline, 1.5))
                         .id("badge")
                         .padding(EdgeSet::of(Edge::top), 36));
  }
  const View icon =
      ZStack(Alignment::center(),
             {Circle().fill(Colors::activityGold).frame(30, 30),
              Image(iconAssetName(eventType)).resizable().scaledToFit().frame(24, 24)})
          .id("eventIcon");
  const LiveActivityTimelineBar bar{
      eventEndDate, isStale, showsBall ? std::optional<double>(kLockScreenBallSize) : std::nullopt};
  // The icon is 30 wide and the bar stops 15 short of the same trailing edge, so the bar ends
  // under the icon's centre. The icon comes later in the stack and hides that end.
  return VStack(
             HorizontalAlignment::leading, 14,
             {HStack(VerticalAlignment::top, 0, std::move(header)),
              ZStack(Alignment::trailing(),
                     {bar.body().id("timelineBar").padding(EdgeSet::of(Edge::trailing), 15), icon})
                  .frame(std::nullopt, 30)})
      .padding(EdgeSet::horizontal(), 20)
      .padding(EdgeSet::of(Edge::top), 16)
      .padding(EdgeSet::of(Edge::bottom), 18);
}

View NivoraLiveActivityView(const NivoraLiveActivityContext& context) {
  const View content =
      NivoraLiveActivityContentView{context.attributes.eventType, context.attributes.eventTitle,
                                    context.attributes.eventEndDate, context.isStale,
                                    markerRequested(context.state)}
          .body();
  // An end date that cannot be written into the URL costs the view its link, not its content.
  if (std::optional<platform::URL> url = liveActivityURL(context.attributes, "lock_screen"))
    return content.widgetURL(url->absoluteString());
  return content;
}

}  // namespace nivora

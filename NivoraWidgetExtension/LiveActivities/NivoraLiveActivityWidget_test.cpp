/*
 * Checks the moon-event activity at three levels: the compact countdown's helpers called directly,
 * the presentations laid out from the widget's configuration, and the extension's command run with
 * its printed JSON. The layout fixture encodes attributes, presents them through body(), turns one
 * presentation into a view, sizes it and lays it out, so the tests can look up boxes by id and
 * read their text, frames and tap targets. Time stands still at kNow for the width and layout
 * tests, which makes a time left an exact number of seconds; the command tests that depend on the
 * time pass their own --now.
 */
#include "NivoraWidgetExtension/LiveActivities/NivoraLiveActivityWidget.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "NivoraWidgetExtension/TestStore.h"
#include "platform/foundation/Device.h"
#include "platform/ui/Drawing.h"
#include "platform/widgetkit/ActivityPresentation.h"

namespace nivora {
namespace {

using platform::ActivityPresentation;
using platform::Date;
using platform::Device;
using platform::json::Json;
using namespace platform::ui;

const Date kNow = platform::parseISO8601("2024-05-10T21:00:00Z").value();

TEST(CompactTimer, TheTemplateFollowsTheTimeLeft) {
  // The pairs sit on both sides of each switch: 3599.9 against 3600, and 35999 (9:59:59, the last
  // time with one hour digit) against 36000 (10:00:00). NaN compares false with any bound, yet it
  // must still get a template, and the widest one leaves room for whatever is drawn.
  const struct {
    double secondsLeft;
    const char* pattern;
  } cases[] = {
      {45 * 60, "00:00"},      {3599.9, "00:00"},
      {-5, "00:00"},           {3600, "0:00:00"},
      {2 * 3600, "0:00:00"},   {35999, "0:00:00"},
      {36000, "00:00:00"},     {12 * 3600, "00:00:00"},
      {30 * 3600, "00:00:00"}, {std::numeric_limits<double>::quiet_NaN(), "00:00:00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.secondsLeft);
    EXPECT_EQ(NivoraLiveActivityWidget::compactTimerTemplate(c.secondsLeft), c.pattern);
  }
}

TEST(CompactTimer, ReservesTheWidestDigitVariantInTheRealFace) {
  // compactTimerWidth takes an end date and works out the time left itself, so the device clock
  // has to be pinned for 45 minutes to select "00:00".
  Device::Override device(kNow, "UTC", "en_US");
  const DrawingTextMeasurer measurer;
  const Font font = Font::custom("Roobert-SemiBold", 12);
  auto measured = [&](const std::string& text) {
    return measurer.measure(text, {font, 0}, std::nullopt, 1).size.width;
  };
  const double width = NivoraLiveActivityWidget::compactTimerWidth(kNow.addingSeconds(45 * 60));
  // Rounding up and then adding 2 leaves a whole number; adding before a different rounding step
  // could break this.
  EXPECT_EQ(width, std::floor(width));
  double widest = 0;
  // Builds the ten variants of "00:00", from "00:00" to "99:99", with the same digit in each
  // place.
  for (char d = '0'; d <= '9'; ++d) {
    const std::string text = {d, d, ':', d, d};
    EXPECT_LE(measured(text) + 2, width) << text;
    widest = std::max(widest, measured(text));
  }
  // Together with the lower bound in the loop this pins the formula, because rounding up adds less
  // than one point. A widest variant of 31.2 would give 32 + 2 = 34, which lies between 33.2 and
  // 34.2.
  EXPECT_LT(width, widest + 3);
  // A digit of the face is wider than "1" in a proportional face; the widest one counts.
  EXPECT_GT(widest, measured("11:11"));

  // Two hours select "0:00:00" and twelve select "00:00:00", so each step up in template must
  // reserve more room.
  const double twoHours = NivoraLiveActivityWidget::compactTimerWidth(kNow.addingSeconds(7200));
  const double twelveHours =
      NivoraLiveActivityWidget::compactTimerWidth(kNow.addingSeconds(12 * 3600));
  EXPECT_LT(width, twoHours);
  EXPECT_LT(twoHours, twelveHours);
  // Thirty hours share the template of twelve, and ten minutes past the event share that of 45
  // minutes ahead. The width depends on the template alone, not on the digits of the time left.
  EXPECT_EQ(NivoraLiveActivityWidget::compactTimerWidth(kNow.addingSeconds(30 * 3600)),
            twelveHours);
  EXPECT_EQ(NivoraLiveActivityWidget::compactTimerWidth(kNow.addingSeconds(-600)), width);
}

// Takes a presentation through the same steps a host would: decode and present, build the view,
// size it, lay it out.
class DynamicIslandTest : public ::testing::Test {
 protected:
  // The state comes as JSON text so that a test can leave members out. isStale is passed
  // separately from secondsLeft, because a past end date does not by itself mark the content stale
  // here.
  platform::ActivityContent present(double secondsLeft, bool isStale, const char* state) {
    // The space and the ampersand in the id are there for the URL test, where they must come out
    // percent-encoded. The end date travels as seconds since the reference date, not as Unix
    // seconds.
    const Json attributes = {
        {"eventId", "e 1&2"},
        {"eventType", "solar_eclipse"},
        {"eventTitle", "Solar Eclipse"},
        {"eventEndDate", kNow.addingSeconds(secondsLeft).secondsSinceReferenceDate}};
    auto content =
        NivoraLiveActivityWidget{}.body().present(attributes, Json::parse(state), isStale);
    EXPECT_TRUE(content.ok()) << content.error();
    return std::move(content).value();
  }
  // The size is worked out from the finished view first and then given to layout. Both steps get
  // the same environment and measurers, otherwise the boxes would be laid out in a size computed
  // for other text.
  static LayoutResult laidOut(const platform::ActivityContent& content,
                              ActivityPresentation presentation) {
    Environment env;
    env.now = kNow;
    const DrawingTextMeasurer measurer;
    const DrawingAssetSizes assets;
    const View view = platform::activityPresentationView(content, presentation);
    const Size size =
        platform::activityPresentationSize(view, presentation, 393, env, measurer, assets);
    return layout(view, size, env, measurer, assets);
  }
  static std::string textOf(const LayoutBox& box) { return box.drawnText().value_or(""); }

  // Held as a member so that the pinned clock and language last through the whole test body,
  // covering both present() and laidOut().
  Device::Override device_{kNow, "UTC", "en_US"};
};

TEST_F(DynamicIslandTest, ExpandedShowsTheStatusTheBarAndTheCountdown) {
  // Exactly one hour ahead and with "sentAt" present: the case in which status, marker and
  // countdown all appear.
  const LayoutResult upcoming =
      laidOut(present(3600, false, R"({"sentAt":1})"), ActivityPresentation::expanded);
  EXPECT_EQ(upcoming.find("status")->drawnText(), "IS COMING");
  ASSERT_NE(upcoming.find("marker"), nullptr);
  EXPECT_DOUBLE_EQ(upcoming.find("marker")->frame.width, 12);
  ASSERT_NE(upcoming.find("countdown"), nullptr);
  EXPECT_EQ(textOf(*upcoming.find("countdown")), "1:00:00");
  // The countdown ends 20 points before the bar's right end.
  EXPECT_NEAR(upcoming.find("countdown")->frame.maxX(),
              upcoming.find("timelineBar")->frame.maxX() - 20, 0.5);
  EXPECT_TRUE(upcoming.tapTargets.empty());

  // The marker needs "sentAt"; an empty state still presents, just without it.
  const LayoutResult noSentAt = laidOut(present(3600, false, "{}"), ActivityPresentation::expanded);
  EXPECT_EQ(noSentAt.find("marker"), nullptr);

  // "sentAt" is given here too, so the missing marker comes from the event being past and stale.
  // The bar stays while the countdown goes.
  const LayoutResult stale =
      laidOut(present(-60, true, R"({"sentAt":1})"), ActivityPresentation::expanded);
  EXPECT_EQ(stale.find("status")->drawnText(), "HAPPENING NOW");
  EXPECT_EQ(stale.find("marker"), nullptr);
  EXPECT_EQ(stale.find("countdown"), nullptr);
  EXPECT_NE(stale.find("timelineBar"), nullptr);
}

TEST_F(DynamicIslandTest, CompactAndMinimalOpenTheIslandURL) {
  const platform::ActivityContent content = present(45 * 60, false, "{}");
  // The id "e 1&2" becomes "e%201%262", so its ampersand cannot be read as a separator between
  // parameters. The date is whole Unix seconds, 2700 after kNow.
  const std::string url =
      "widget://live-activity?event_id=e%201%262&event_type=solar_eclipse&event_date=" +
      std::to_string(static_cast<int64_t>(kNow.unixSeconds()) + 45 * 60) +
      "&placement=dynamic_island";
  for (ActivityPresentation p :
       {ActivityPresentation::compactLeading, ActivityPresentation::compactTrailing,
        ActivityPresentation::minimal}) {
    SCOPED_TRACE(std::string(platform::activityPresentationName(p)));
    const LayoutResult result = laidOut(content, p);
    ASSERT_EQ(result.tapTargets.size(), 1u);
    EXPECT_EQ(result.tapTargets[0].url, url);
  }
  const LayoutResult leading = laidOut(content, ActivityPresentation::compactLeading);
  EXPECT_DOUBLE_EQ(leading.find("eventIcon")->frame.width, 24);
}

TEST_F(DynamicIslandTest, CompactTrailingCountsOnPastTheEventInTheNarrowWidth) {
  // Unlike the expanded view, the compact side keeps its countdown box after the event, and the
  // text rests at "0:00" instead of counting up.
  const LayoutResult pastAndStale =
      laidOut(present(-3 * 3600, true, "{}"), ActivityPresentation::compactTrailing);
  const LayoutBox* countdown = pastAndStale.find("countdown");
  ASSERT_NE(countdown, nullptr);
  EXPECT_EQ(textOf(*countdown), "0:00");
  // One second past and three hours past both fall under the "00:00" template, so either date
  // reserves the same width.
  EXPECT_DOUBLE_EQ(countdown->frame.width,
                   NivoraLiveActivityWidget::compactTimerWidth(kNow.addingSeconds(-1)));

  const LayoutResult twelveHours =
      laidOut(present(12 * 3600, false, "{}"), ActivityPresentation::compactTrailing);
  EXPECT_EQ(textOf(*twelveHours.find("countdown")), "12:00:00");
  EXPECT_DOUBLE_EQ(twelveHours.find("countdown")->frame.width,
                   NivoraLiveActivityWidget::compactTimerWidth(kNow.addingSeconds(12 * 3600)));
}

class MoonEventCommandTest : public testing::TestStore {};

TEST_F(MoonEventCommandTest, PrintsTheDerivedValues) {
  // 2024-01-01T00:00:00.9Z, the event an hour and a half away.
  const Json document = runExtension(
      {"activity", "moon-event", "--attributes",
       R"({"eventId":"e1","eventType":"full_moon","eventTitle":"Full Moon","eventEndDate":725760000.9})",
       "--state", R"({"placeholder":false,"sentAt":"soon"})", "--now", "2023-12-31T22:30:00Z",
       "--locale", "es_ES"});
  // "sentAt" is text here, so the state drops that member and keeps the rest; this is also why the
  // marker is not shown below.
  EXPECT_EQ(document["state"], Json::parse(R"({"placeholder":false})"));
  const Json values = document["values"];
  EXPECT_EQ(values["status"], "upcoming");
  EXPECT_EQ(values["statusText"], "SE ACERCA");
  EXPECT_EQ(values["markerShown"], false);
  // The event is 5400.9 seconds away and the countdown rounds up to 5401, which reads 1:30:01.
  EXPECT_EQ(values["countdown"], "1:30:01");
  // The URL's date goes the other way and drops the fraction: 1704067200.9 becomes 1704067200.
  EXPECT_EQ(values["lockScreenURL"],
            "widget://live-activity?event_id=e1&event_type=full_moon&event_date=1704067200"
            "&placement=lock_screen");
  EXPECT_EQ(values["compactTimerTemplate"], "0:00:00");
  EXPECT_EQ(document["presentations"]["compactTrailing"]["width"],
            values["compactTimerWidth"].get<double>() + 12);
}

// The largest double is about 1.8e308, so 1e400 is valid JSON that cannot be stored as one.
TEST_F(MoonEventCommandTest, ANumberBeyondADoubleFailsOnlyItsMember) {
  // The content state skips a member of the wrong kind; a number no double holds is one.
  const Json document = runExtension(
      {"activity", "moon-event", "--attributes",
       R"({"eventId":"e1","eventType":"full_moon","eventTitle":"Full Moon","eventEndDate":725760000})",
       "--state", R"({"placeholder":false,"sentAt":1e400})", "--now", "2023-12-31T22:30:00Z"});
  EXPECT_EQ(document["state"], Json::parse(R"({"placeholder":false})"));
  EXPECT_EQ(document["values"]["markerShown"], false);
}

// Attributes are stricter than the state: one bad member fails the command with status 1, an empty
// standard output and the reason on the error stream. Event types match by case, so "New_Moon" is
// unknown.
TEST_F(MoonEventCommandTest, AttributesThatDoNotDecodeCannotBePresented) {
  const platform::testing::CommandRun run = runExtensionCommand(
      {"activity", "moon-event", "--attributes",
       R"({"eventId":"e1","eventType":"New_Moon","eventTitle":"New Moon","eventEndDate":0})",
       "--state", "{}"});
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(run.out.empty());
  EXPECT_NE(run.err.find("unknown event type \"New_Moon\""), std::string::npos) << run.err;
}

}  // namespace
}  // namespace nivora

/*
 * Tests the timeline bar's arithmetic, the localized status line and the finished lock-screen
 * drawing. The bar tests compare plain numbers; the fixture lays out and draws the widget's
 * lock-screen view, then looks boxes up by id and samples pixels beside them. All times hang on
 * `kNow`, which has to be both the overridden device clock and the environment's clock, since
 * views read the one while they are built and layout takes the other.
 */
#include "NivoraWidgetExtension/LiveActivities/NivoraLiveActivityView.h"

#include <gtest/gtest.h>

#include "NivoraWidgetExtension/LiveActivities/NivoraLiveActivityWidget.h"
#include "platform/bundle/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/ScopedEnvironment.h"
#include "platform/foundation/TemporaryDirectory.h"
#include "platform/ui/DisplayList.h"
#include "platform/ui/Drawing.h"
#include "platform/widgetkit/ActivityPresentation.h"

namespace nivora {
namespace {

using platform::Date;
using platform::Device;
using namespace platform::ui;

const Date kNow = platform::parseISO8601("2024-05-10T21:00:00Z").value();

// `secondsLeft` counts from `kNow`, so it is the true time left only while the device clock is
// overridden to `kNow`. `isStale` is independent of it, which lets a test combine a stale activity
// with a future event.
NivoraLiveActivityContext context(double secondsLeft, bool isStale, std::optional<double> sentAt) {
  return {{"e1", EventType::fullMoon, "Full Moon in Scorpio", kNow.addingSeconds(secondsLeft)},
          {true, sentAt},
          isStale};
}

TEST(LiveActivityTimelineBar, PlacesTheMarkerHalfTheTimeLeftAheadAndHighlightsAfterIt) {
  Device::Override device(kNow, "UTC", "en_US");
  const struct {
    double secondsLeft, barWidth, ballSize;
    double x, highlight;
  } cases[] = {
      {10 * 3600, 300, 18, 9, 17.5},                      // before the window: clamped
      {3600, 300, 18, 300 * (1 - 2760.0 / 28800), 17.5},  // 271.25
      {600, 300, 18, 296.875, 3.125},                     // highlight cut at the end
      {0, 300, 18, 300, 0},                               // the event's time
      {-60, 300, 18, 300, 0},                             // past, not yet stale
      {28800 + 840, 300, 12, 6, 17.5},                    // the window's very start
      {10 * 3600, 4, 18, 9, 0},                           // marker wider than the bar
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.secondsLeft);
    const LiveActivityTimelineBar bar{kNow.addingSeconds(c.secondsLeft), false, c.ballSize};
    const double x = bar.ballCenterX(c.barWidth, c.ballSize);
    EXPECT_DOUBLE_EQ(x, c.x);
    EXPECT_DOUBLE_EQ(LiveActivityTimelineBar::highlightLength(c.barWidth, x), c.highlight);
  }
}

TEST(LiveActivityStatus, ReadsTheDeviceLanguagesTableUpperCased) {
  const struct {
    const char* locale;
    const char* upcoming;
    const char* happening;
  } cases[] = {
      {"en_US", "IS COMING", "HAPPENING NOW"},
      {"de_DE", "STEHT BEVOR", "FINDET GERADE STATT"},
      {"fr_CA", "À VENIR", "EN COURS"},
      {"ru_RU", "СКОРО", "ПРОИСХОДИТ СЕЙЧАС"},
      {"zh_TW", "即將到來", "正在發生"},
      {"ja_JP", "IS COMING", "HAPPENING NOW"},  // no Japanese table: English
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.locale);
    Device::Override device(kNow, "UTC", c.locale);
    EXPECT_EQ(statusText(false), c.upcoming);
    EXPECT_EQ(statusText(true), c.happening);
  }
  // Every packaged language has its own texts for the three keys the activities look up.
  const platform::Bundle main = platform::Bundle::main();
  // Walks the packaged languages themselves, so a newly added one is checked without touching the
  // table above.
  for (const std::string& folder : main.localizations()) {
    SCOPED_TRACE(folder);
    auto table = main.localizationBundle(folder)->stringTable();
    ASSERT_TRUE(table.ok()) << table.error();
    for (const char* key : {"live_activity.happening_now", "live_activity.is_coming", "Nivora"})
      EXPECT_TRUE(table->lookup(key).has_value()) << key;
    // A translation equal to the English text would mean an untranslated copy; English itself has
    // to be exempt.
    if (folder != "en") {
      EXPECT_NE(table->lookup("live_activity.is_coming"), std::optional<std::string>("Is coming"));
    }
  }

  // Without a table the key itself shows, upper-cased.
  platform::ScopedTemporaryDirectory empty;
  // `statusText` asks for the main bundle at every call, so this change takes effect although the
  // lookups above already used the packaged tables. Objects are destroyed in reverse order, so
  // `resources` ends before the directory it names.
  platform::ScopedEnvironment resources("NIVORA_RESOURCES", empty.path().c_str());
  Device::Override device(kNow, "UTC", "en_US");
  EXPECT_EQ(statusText(true), "LIVE_ACTIVITY.HAPPENING_NOW");
}

class LockScreenTest : public ::testing::Test {
 protected:
  struct Drawn {
    LayoutResult layout;
    RenderedImage image;
  };
  // The lock-screen presentation as the host draws it on an iPhone 15.
  static Drawn draw(const NivoraLiveActivityContext& c) {
    // The environment's time is set apart from `device_` and must agree with it; otherwise the
    // countdown and progress would be drawn for another moment than the marker.
    Environment env;
    env.now = kNow;
    const View view = NivoraLiveActivityWidget::lockScreen(c);
    const DrawingTextMeasurer measurer;
    const DrawingAssetSizes assets;
    // 393 is the screen's width. The presentation comes out 361 wide, the number the bar's
    // expected width starts from.
    const Size size = platform::activityPresentationSize(
        view, platform::ActivityPresentation::lockScreen, 393, env, measurer, assets);
    LayoutResult result = layout(view, size, env, measurer, assets);
    // Drawn at two pixels per point. The display list is made before `result` is moved into the
    // returned value.
    auto image = drawDisplayList(makeDisplayList(result), 2);
    EXPECT_TRUE(image.ok()) << image.error();
    return {std::move(result), std::move(image).value()};
  }
  // The bar's gold in 8-bit channels: 0.97, 0.71 and 0.30 times 255 are about 247, 181 and 77. The
  // tolerance allows for rounding and blending.
  static bool gold(RenderedImage::RGBA p) {
    return std::abs(p.red - 247) < 8 && std::abs(p.green - 181) < 8 && std::abs(p.blue - 77) < 8;
  }
  // The backdrop's 0.1 comes to about 26 in each channel; equal channels tell it from the brown
  // track.
  static bool backdrop(RenderedImage::RGBA p) {
    return p.red < 32 && p.red == p.green && p.green == p.blue;
  }

  Device::Override device_{kNow, "UTC", "en_US"};
};

TEST_F(LockScreenTest, UpcomingWithAMarker) {
  const Drawn d = draw(context(3600, false, 5.0));
  const LayoutBox* bar = d.layout.find("timelineBar");
  const LayoutBox* marker = d.layout.find("marker");
  ASSERT_NE(bar, nullptr);
  ASSERT_NE(marker, nullptr);
  ASSERT_NE(d.layout.find("badge"), nullptr);
  EXPECT_EQ(d.layout.find("status")->drawnText(), "IS COMING");
  // The bar ends 15 points before the trailing padding, under the icon's centre.
  EXPECT_DOUBLE_EQ(bar->frame.width, 361 - 40 - 15);
  EXPECT_DOUBLE_EQ(marker->frame.width, 18);
  // The bar is 306 wide, which puts the marker's centre at about 276.7.
  const double x = bar->frame.width * (1 - 2760.0 / 28800);
  EXPECT_NEAR(marker->frame.midX(), bar->frame.x + x, 1e-9);
  EXPECT_NEAR(marker->frame.midY(), bar->frame.midY(), 1e-9);
  // The marker's light top shows above the bar; the highlight after it is gold.
  const RenderedImage::RGBA top = d.image.pixelAt({bar->frame.x + x, bar->frame.midY() - 7});
  EXPECT_GT(top.red, 240);
  EXPECT_GT(top.green, 200);
  // Fourteen points on is past the marker's radius of 9 and within the highlight's 17.85. It also
  // falls just left of the icon, whose own gold circle would otherwise satisfy the check.
  EXPECT_TRUE(gold(d.image.pixelAt({bar->frame.x + x + 14, bar->frame.midY()})));
  // The whole view opens the lock-screen URL.
  ASSERT_EQ(d.layout.tapTargets.size(), 1u);
  EXPECT_EQ(d.layout.tapTargets[0].frame, (Rect{0, 0, d.layout.size.width, d.layout.size.height}));
  EXPECT_EQ(d.layout.tapTargets[0].url,
            liveActivityURL(context(3600, false, 5.0).attributes, "lock_screen")->absoluteString());
}

TEST_F(LockScreenTest, WithoutSentAtThereIsOnlyTheTrackAndTheProgress) {
  const Drawn d = draw(context(3600, false, std::nullopt));
  const LayoutBox* bar = d.layout.find("timelineBar");
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(d.layout.find("marker"), nullptr);
  const double x = bar->frame.width * (1 - 2760.0 / 28800);
  // The spot where the marker's top would be shows the backdrop, so no marker was drawn under
  // another id either.
  EXPECT_TRUE(backdrop(d.image.pixelAt({bar->frame.x + x, bar->frame.midY() - 7})));
  // An hour before the event the gold is the last eighth: the left of the bar is not gold.
  EXPECT_FALSE(gold(d.image.pixelAt({bar->frame.x + bar->frame.width / 4, bar->frame.midY()})));
  // The last eighth is 38 points long, and the icon covers the final 15, so 20 from the end hits
  // the bar's own gold.
  EXPECT_TRUE(gold(d.image.pixelAt({bar->frame.maxX() - 20, bar->frame.midY()})));
}

TEST_F(LockScreenTest, StaleIsHappeningWithAFullGoldBarAndNoBadgeOrMarker) {
  // Stale decides alone: the event is still two hours away.
  const Drawn d = draw(context(7200, true, 5.0));
  const LayoutBox* bar = d.layout.find("timelineBar");
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(d.layout.find("marker"), nullptr);
  EXPECT_EQ(d.layout.find("badge"), nullptr);
  EXPECT_EQ(d.layout.find("status")->drawnText(), "HAPPENING NOW");
  // A running countdown with two hours left would be gold in the last quarter alone, so the
  // samples up to 0.5 prove the full bar. The one at 0.9 is still left of the icon.
  for (double f : {0.05, 0.25, 0.5, 0.75, 0.9})
    EXPECT_TRUE(gold(d.image.pixelAt({bar->frame.x + f * bar->frame.width, bar->frame.midY()})))
        << f;
}

TEST_F(LockScreenTest, AnEndDateBeyondTheURLsRangeLeavesNoTapTarget) {
  NivoraLiveActivityContext c = context(3600, false, std::nullopt);
  // Too large for whole seconds in 64 bits, so no URL can be made; the view must still be laid out
  // and drawn, badge included.
  c.attributes.eventEndDate = Date{1e300};
  const Drawn d = draw(c);
  EXPECT_TRUE(d.layout.tapTargets.empty());
  EXPECT_NE(d.layout.find("badge"), nullptr);
}

}  // namespace
}  // namespace nivora

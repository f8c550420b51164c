#include "NivoraWidgetExtension/Calendar/CalendarWidgetViews.h"

#include <gtest/gtest.h>

#include <functional>

#include "NivoraWidgetExtension/Calendar/CalendarTimelineProvider.h"
#include "NivoraWidgetExtension/Localization.h"
#include "NivoraWidgetExtension/TestStore.h"
#include "platform/foundation/Device.h"
#include "platform/ui/DisplayList.h"
#include "platform/ui/Drawing.h"

// For the whole test binary: fontconfig leaks a few patterns when several processes build its
// cache at the same moment (ctest -j on fresh caches); the leak is the library's, not ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace nivora {
namespace {

using platform::Date;
using platform::Device;
using namespace platform::ui;

using platform::testing::at;

WidgetCalendarData gemini(std::string title = "Waxing Crescent", int64_t zodiacNumber = 3,
                          int64_t moonPhaseImageNum = 4) {
  return {"d", Date{0}, Date{0}, 3, std::move(title), moonPhaseImageNum, "Gemini", zodiacNumber};
}

class CalendarViewsTest : public testing::TestStore {
 protected:
  static Size sizeOf(WidgetFamily family) {
    return family == WidgetFamily::systemSmall ? Size{158, 158} : Size{338, 158};
  }
  static Environment environment(WidgetFamily family) {
    Environment env;
    env.widgetFamily = family;
    env.now = Device::now();
    return env;
  }
  LayoutResult laidOut(const View& view, WidgetFamily family) {
    return layout(view, sizeOf(family), environment(family), DrawingTextMeasurer(),
                  DrawingAssetSizes());
  }
  RenderedImage drawn(const View& view, WidgetFamily family) {
    const LayoutResult result = laidOut(view, family);
    auto image = drawDisplayList(makeDisplayList(result), 2);
    EXPECT_TRUE(image.ok()) << image.error();
    return std::move(image).value();
  }
  // Every text the layout shows, in drawing order.
  static std::vector<std::string> texts(const LayoutBox& box) {
    std::vector<std::string> out;
    std::function<void(const LayoutBox&)> walk = [&](const LayoutBox& b) {
      if (const auto* text = std::get_if<TextDraw>(&b.draw)) out.push_back(text->text);
      for (const LayoutBox& child : b.children) walk(child);
    };
    walk(box);
    return out;
  }
  static bool contains(const std::vector<std::string>& list, const std::string& text) {
    return std::find(list.begin(), list.end(), text) != list.end();
  }
};

TEST_F(CalendarViewsTest, AnEntryWithoutCalendarModelShowsTheSampleForNow) {
  Device::Override device(at("2024-05-08T12:00:00Z"), "UTC", "en_US");  // a Wednesday
  const SimpleEntry entry{Device::now(), std::make_shared<NivoraWidgetViewModelImp>(
                                             nullptr, nullptr, WidgetType::calendar)};
  const auto shown =
      texts(laidOut(NivoraCalendarWidgetEntryView(entry), WidgetFamily::systemMedium).root);
  for (const char* text : {"5", "Waxing", "Moon", "Aries", "Wednesday"}) {
    SCOPED_TRACE(text);
    EXPECT_TRUE(contains(shown, text));
  }
}

TEST_F(CalendarViewsTest, OnlyTheMediumLayoutShowsTheMoonInLabelInTheSavedLanguage) {
  Device::Override device(at("2024-05-08T12:00:00Z"), "UTC", "en_US");
  put(SharedStoreKey::WidgetSavedLocaleKey, "de");
  const SimpleEntry entry = makeCalendarEntry(Device::now(), gemini());
  const std::string moonIn = localized("moon_in", "de");
  EXPECT_TRUE(contains(
      texts(laidOut(NivoraCalendarWidgetEntryView(entry), WidgetFamily::systemMedium).root),
      moonIn));
  EXPECT_FALSE(
      contains(texts(laidOut(NivoraCalendarWidgetEntryView(entry), WidgetFamily::systemSmall).root),
               moonIn));
}

// The three rows are taller than the widget less its padding (the medium layout by far); the
// stack overflows evenly above and below, so the rows reach towards the edges but stay inside.
TEST_F(CalendarViewsTest, RowsStackAroundTheCentredMoonInsideTheWidget) {
  Device::Override device(at("2024-05-08T12:00:00Z"), "UTC", "en_US");
  const SimpleEntry entry = makeCalendarEntry(Device::now(), gemini());
  const struct {
    WidgetFamily family;
    double padding, moonSide, moonRowHeight;
  } cases[] = {{WidgetFamily::systemSmall, 10, 70, 60}, {WidgetFamily::systemMedium, 15, 84, 70}};
  for (const auto& c : cases) {
    SCOPED_TRACE(widgetFamilyName(c.family));
    const LayoutResult result = laidOut(NivoraCalendarWidgetEntryView(entry), c.family);
    const Size size = sizeOf(c.family);
    const LayoutBox* moon = result.find("moon");
    ASSERT_NE(moon, nullptr);
    EXPECT_EQ(moon->frame.width, c.moonSide);
    EXPECT_EQ(moon->frame.height, c.moonSide);
    EXPECT_NEAR(moon->frame.midX(), size.width / 2, 0.5);
    EXPECT_NEAR(moon->frame.midY(), size.height / 2, 1);
    for (const char* id : {"phase", "weekday", "zodiacBadge"}) {
      SCOPED_TRACE(id);
      const LayoutBox* box = result.find(id);
      ASSERT_NE(box, nullptr);
      EXPECT_GE(box->frame.x, c.padding - 0.01);
      EXPECT_LE(box->frame.maxX(), size.width - c.padding + 0.01);
      EXPECT_GE(box->frame.y, 0);
      EXPECT_LE(box->frame.maxY(), size.height);
    }
    // The phase pair above the moon row at the left, the weekday pair below it (the picture
    // itself may be taller than its row).
    EXPECT_LE(result.find("phase")->frame.maxY(), moon->frame.midY() - c.moonRowHeight / 2);
    EXPECT_GE(result.find("weekday")->frame.y, moon->frame.midY() + c.moonRowHeight / 2);
    EXPECT_NEAR(result.find("phase")->frame.x, c.padding, 0.01);
    ASSERT_EQ(result.tapTargets.size(), 1u);
    EXPECT_EQ(result.tapTargets[0].url, "widget://calendar");
    EXPECT_EQ(result.tapTargets[0].frame, (Rect{0, 0, size.width, size.height}));
  }
}

TEST_F(CalendarViewsTest, TextsAreNeitherCutNorScaledInEitherLayout) {
  Device::Override device(at("2024-05-08T12:00:00Z"), "UTC", "en_US");  // Wednesday
  put(SharedStoreKey::WidgetSavedLocaleKey, "de");                      // Mittwoch, Merkur
  for (WidgetFamily family : {WidgetFamily::systemSmall, WidgetFamily::systemMedium}) {
    SCOPED_TRACE(widgetFamilyName(family));
    const SimpleEntry entry = makeCalendarEntry(Device::now(), gemini("Waxing Gibbous"));
    std::function<void(const LayoutBox&)> check = [&](const LayoutBox& box) {
      if (const auto* text = std::get_if<TextDraw>(&box.draw)) {
        SCOPED_TRACE(text->text);
        EXPECT_FALSE(text->truncated);
        EXPECT_EQ(text->scale, 1);
      }
      for (const LayoutBox& child : box.children) check(child);
    };
    check(laidOut(NivoraCalendarWidgetEntryView(entry), family).root);
  }
}

TEST_F(CalendarViewsTest, AOneWordPhaseKeepsTheBadgeAndFirstWordInPlace) {
  Device::Override device(at("2024-05-08T12:00:00Z"), "UTC", "en_US");
  const auto frameOf = [&](const std::string& title, const char* id) {
    const SimpleEntry entry = makeCalendarEntry(Device::now(), gemini(title));
    return laidOut(NivoraCalendarWidgetEntryView(entry), WidgetFamily::systemSmall).find(id)->frame;
  };
  const Rect two = frameOf("Waxing Crescent", "phase");
  const Rect one = frameOf("Waxing", "phase");
  EXPECT_EQ(one.x, two.x);
  EXPECT_EQ(one.height, two.height);  // the empty second line keeps its line
}

// Pixel probes: the night background to the edges, the white discs, the moon in its place.
TEST_F(CalendarViewsTest, DrawsNightBackgroundWhiteDiscsAndTheMoon) {
  Device::Override device(at("2024-05-08T12:00:00Z"), "UTC", "en_US");
  for (WidgetFamily family : {WidgetFamily::systemSmall, WidgetFamily::systemMedium}) {
    SCOPED_TRACE(widgetFamilyName(family));
    const View view =
        NivoraCalendarWidgetEntryView(makeCalendarEntry(Device::now(), gemini("Full Moon", 3, 15)));
    const LayoutResult result = laidOut(view, family);
    const RenderedImage image = drawn(view, family);
    const RenderedImage::RGBA night{0x18, 0x1C, 0x27, 255};
    const Size size = sizeOf(family);
    for (Point corner : {Point{1, 1}, Point{size.width - 1, 1}, Point{1, size.height - 1},
                         Point{size.width - 1, size.height - 1}})
      EXPECT_EQ(image.pixelAt(corner), night);
    // The zodiac badge is a white disc: white at its centre edge, night just outside its corner.
    const Rect badge = result.find("zodiacBadge")->frame;
    EXPECT_EQ(image.pixelAt({badge.x + 3, badge.y + 12}),
              (RenderedImage::RGBA{255, 255, 255, 255}));
    EXPECT_EQ(image.pixelAt({badge.x + 0.5, badge.y + 0.5}), night);
    // The full moon is bright at its centre.
    const Rect moon = result.find("moon")->frame;
    const auto centre = image.pixelAt({moon.x + moon.width / 2, moon.y + moon.height / 2});
    EXPECT_GT(centre.red, 120);
    EXPECT_GT(centre.green, 120);
  }
}

TEST_F(CalendarViewsTest, AnEmptyZodiacPictureLeavesTheDiscWhite) {
  Device::Override device(at("2024-05-08T12:00:00Z"), "UTC", "en_US");
  const View view =
      NivoraCalendarWidgetEntryView(makeCalendarEntry(Device::now(), gemini("Full Moon", 13, 15)));
  const LayoutResult result = laidOut(view, WidgetFamily::systemSmall);
  const Rect badge = result.find("zodiacBadge")->frame;
  const RenderedImage image = drawn(view, WidgetFamily::systemSmall);
  EXPECT_EQ(image.pixelAt({badge.x + 12, badge.y + 12}), (RenderedImage::RGBA{255, 255, 255, 255}));
}

}  // namespace
}  // namespace nivora

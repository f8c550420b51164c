#include "NivoraWidgetExtension/Affirmations/AffirmationWidgetViews.h"

#include <gtest/gtest.h>

#include <functional>

#include "NivoraWidgetExtension/Affirmations/AffirmationsTimelineProvider.h"
#include "NivoraWidgetExtension/Localization.h"
#include "NivoraWidgetExtension/TestStore.h"
#include "platform/foundation/Device.h"
#include "platform/ui/DisplayList.h"
#include "platform/ui/Drawing.h"

namespace nivora {
namespace {

using platform::Device;
using namespace platform::ui;
using RGBA = RenderedImage::RGBA;

WidgetAffirmationModel record(std::string text = "I am|strong|today",
                              std::optional<std::string> colorTo = "0000FF") {
  return {1, std::move(text), "https://x.test/p.png", "FF0000", std::move(colorTo), "336699"};
}

// A picture with an opaque green top half and a transparent bottom half.
AffirmationImage halfGreen() {
  auto bitmap = std::make_shared<Bitmap>();
  bitmap->width = 40;
  bitmap->height = 40;
  bitmap->pixels.assign(40 * 40, 0);
  std::fill(bitmap->pixels.begin(), bitmap->pixels.begin() + 40 * 20, 0xFF00FF00u);
  return bitmap;
}

class AffirmationViewsTest : public testing::TestStore {
 protected:
  static Size sizeOf(WidgetFamily family) {
    return family == WidgetFamily::systemSmall ? Size{158, 158} : Size{338, 158};
  }
  LayoutResult laidOut(const View& view, WidgetFamily family) {
    Environment env;
    env.widgetFamily = family;
    env.now = Device::now();
    return layout(view, sizeOf(family), env, DrawingTextMeasurer(), DrawingAssetSizes());
  }
  RenderedImage drawn(const View& view, WidgetFamily family) {
    auto image = drawDisplayList(makeDisplayList(laidOut(view, family)), 2);
    EXPECT_TRUE(image.ok()) << image.error();
    return std::move(image).value();
  }
  static const TextDraw* textOf(const LayoutResult& result) {
    const TextDraw* found = nullptr;
    std::function<void(const LayoutBox&)> walk = [&](const LayoutBox& b) {
      if (const auto* text = std::get_if<TextDraw>(&b.draw)) found = text;
      for (const LayoutBox& child : b.children) walk(child);
    };
    walk(result.root);
    return found;
  }
  Device::Override device_{platform::parseISO8601("2024-05-08T12:00:00Z").value(), "UTC", "en_US"};
};

TEST_F(AffirmationViewsTest, SmallDrawsWhiteTextOnTheRecordsWidgetColour) {
  const SimpleEntry entry = makeAffirmationEntry(Device::now(), record());
  const View view = NivoraAffirmationsWidgetEntryView(entry);
  const LayoutResult result = laidOut(view, WidgetFamily::systemSmall);
  const TextDraw* text = textOf(result);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->text, "I amstrongtoday");
  ASSERT_TRUE(text->maxLines);
  EXPECT_LE(*text->maxLines, 5);
  EXPECT_EQ(text->alignment, TextAlignment::center);
  const RenderedImage image = drawn(view, WidgetFamily::systemSmall);
  const RGBA widgetColor{0x33, 0x66, 0x99, 255};
  for (Point p : {Point{1, 1}, Point{157, 1}, Point{1, 157}, Point{157, 157}, Point{79, 150}})
    EXPECT_EQ(image.pixelAt(p), widgetColor);
  // Some pixel of the text is white.
  const Rect frame = result.find("text")->frame;
  bool white = false;
  for (double x = frame.x; x < frame.maxX() && !white; x += 0.5)
    for (double y = frame.y; y < frame.maxY() && !white; y += 0.5)
      white = image.pixelAt({x, y}) == RGBA{255, 255, 255, 255};
  EXPECT_TRUE(white);
  // The badge sits centred above the text.
  const Rect badge = result.find("badge")->frame;
  EXPECT_NEAR(badge.midX(), 79, 0.5);
  EXPECT_LT(badge.midY(), frame.y);
  ASSERT_EQ(result.tapTargets.size(), 1u);
  EXPECT_EQ(result.tapTargets[0].url, "widget://affirmation");
  EXPECT_EQ(result.tapTargets[0].frame, (Rect{0, 0, 158, 158}));
}

TEST_F(AffirmationViewsTest, MediumDrawsThePictureOverTheRecordsGradient) {
  const struct {
    const char* what;
    AffirmationImage image;
  } cases[] = {{"downloaded picture", halfGreen()}, {"no picture: the stub asset", nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const View view =
        NivoraAffirmationsWidgetEntryView(makeAffirmationEntry(Device::now(), record(), c.image));
    const LayoutResult result = laidOut(view, WidgetFamily::systemMedium);
    const LayoutBox* picture = result.find("picture");
    ASSERT_NE(picture, nullptr);
    // Scaled to fill: as wide as the widget, overflowing vertically.
    EXPECT_GE(picture->frame.width, 338 - 0.01);
    EXPECT_GE(picture->frame.height, 158 - 0.01);
    ASSERT_EQ(result.tapTargets.size(), 1u);
    EXPECT_EQ(result.tapTargets[0].url, "widget://affirmation");
    if (c.image) {
      const RenderedImage image = drawn(view, WidgetFamily::systemMedium);
      // The square picture fills the width and overflows vertically, centred. Its top half is
      // green; through its transparent bottom half the red-to-blue gradient behind it shows,
      // spread over the picture's frame.
      const Rect frame = picture->frame;
      EXPECT_NEAR(frame.midY(), 79, 0.01);
      EXPECT_EQ(image.pixelAt({5, 5}), (RGBA{0, 255, 0, 255}));
      const double y = 157.5;
      const double t = (y - frame.y) / frame.height;
      const RGBA bottom = image.pixelAt({5, y});
      EXPECT_NEAR(bottom.red, 255 * (1 - t), 3);
      EXPECT_EQ(bottom.green, 0);
      EXPECT_NEAR(bottom.blue, 255 * t, 3);
      EXPECT_EQ(bottom.alpha, 255);
    } else {
      const LayoutBox* leaf = picture;
      while (!std::get_if<ImageDraw>(&leaf->draw) && !leaf->children.empty())
        leaf = &leaf->children.front();
      const auto* image = std::get_if<ImageDraw>(&leaf->draw);
      ASSERT_NE(image, nullptr);
      EXPECT_EQ(image->assetName, "Widget_Affirmation_Stub");
      EXPECT_FALSE(image->missing);
    }
  }
}

TEST_F(AffirmationViewsTest, StubEntryShowsTheLocalisedStubOnItsColours) {
  put(SharedStoreKey::WidgetSavedLocaleKey, "it");
  const View view = NivoraAffirmationsWidgetEntryView(makeAffirmationEntry(Device::now(), {}));
  const LayoutResult small = laidOut(view, WidgetFamily::systemSmall);
  ASSERT_NE(textOf(small), nullptr);
  EXPECT_EQ(textOf(small)->text, localized("widget_affirmation_stub_text", "it"));
  EXPECT_EQ(drawn(view, WidgetFamily::systemSmall).pixelAt({1, 1}), (RGBA{0x18, 0x1C, 0x27, 255}));
  // An entry without an affirmation view model falls back to the stub too.
  const SimpleEntry bare{Device::now(), std::make_shared<NivoraWidgetViewModelImp>(
                                            nullptr, nullptr, WidgetType::affirmation)};
  EXPECT_EQ(
      textOf(laidOut(NivoraAffirmationsWidgetEntryView(bare), WidgetFamily::systemMedium))->text,
      localized("widget_affirmation_stub_text", "it"));
}

TEST_F(AffirmationViewsTest, LongTextShrinksToItsFloorThenIsCut) {
  std::string longText;
  for (int i = 0; i < 40; ++i) longText += "affirmation ";
  const struct {
    WidgetFamily family;
    const char* language;
    double scale;
    int maxLines;  // the line limit, unless less height is left
  } cases[] = {{WidgetFamily::systemSmall, "en", 0.9, 5},
               {WidgetFamily::systemSmall, "ru", 0.8, 5},
               {WidgetFamily::systemMedium, "en", 0.8, 5},
               {WidgetFamily::systemMedium, "ru", 0.8, 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(widgetFamilyName(c.family)) + " " + c.language);
    putStandard(kSavedLocaleKey, c.language);
    const View view =
        NivoraAffirmationsWidgetEntryView(makeAffirmationEntry(Device::now(), record(longText)));
    const LayoutResult result = laidOut(view, c.family);
    const TextDraw* text = textOf(result);
    ASSERT_NE(text, nullptr);
    EXPECT_NEAR(text->scale, c.scale, 1e-9);
    EXPECT_TRUE(text->truncated);
    EXPECT_EQ(text->maxLines, c.maxLines);
  }
}

TEST_F(AffirmationViewsTest, OtherFamiliesGetAnEmptyViewOnBlack) {
  const View view =
      NivoraAffirmationsWidgetEntryView(makeAffirmationEntry(Device::now(), record()));
  Environment env;
  env.widgetFamily = WidgetFamily::systemLarge;
  const LayoutResult result =
      layout(view, {338, 354}, env, DrawingTextMeasurer(), DrawingAssetSizes());
  EXPECT_EQ(textOf(result), nullptr);
  EXPECT_TRUE(result.tapTargets.empty());
  auto image = drawDisplayList(makeDisplayList(result), 1);
  ASSERT_TRUE(image.ok());
  EXPECT_EQ(image->pixelAt({100, 100}), (RGBA{0, 0, 0, 255}));
}

}  // namespace
}  // namespace nivora

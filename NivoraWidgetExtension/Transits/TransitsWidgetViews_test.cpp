#include "NivoraWidgetExtension/Transits/TransitsWidgetViews.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "NivoraWidgetExtension/TestStore.h"
#include "NivoraWidgetExtension/Transits/TransitsTimelineProvider.h"
#include "platform/foundation/Device.h"
#include "platform/ui/DisplayList.h"
#include "platform/ui/Drawing.h"

namespace nivora {
namespace {

using platform::Date;
using platform::Device;
using namespace platform::ui;

using platform::testing::at;

constexpr Size kMedium{338, 158};
constexpr Size kSmall{158, 158};

TransitsWidgetViewModel model(double progress, std::string pager = "2/5",
                              std::vector<std::string> planets = {"PlanetObject_saturn"}) {
  return {"Until August 30",
          "Saturn Retrograde",
          "Saturn retrograde in Pisces",
          std::move(planets),
          progress,
          "2 days left",
          std::move(pager),
          makeTransitDeepLink("sat 1")};
}

class TransitsViewsTest : public testing::TestStore {
 protected:
  static LayoutResult laidOut(const View& view, WidgetFamily family, Size size) {
    Environment env;
    env.widgetFamily = family;
    env.now = at("2025-05-10T12:00:00Z");
    return layout(view, size, env, DrawingTextMeasurer(), DrawingAssetSizes());
  }
  static RenderedImage drawn(const LayoutResult& result) {
    auto image = drawDisplayList(makeDisplayList(result), 2);
    EXPECT_TRUE(image.ok()) << image.error();
    return std::move(image).value();
  }
  static bool orange(RenderedImage::RGBA p) { return p.red > 150 && p.red - p.blue > 80; }
  static bool lightGrey(RenderedImage::RGBA p) {
    return p.red > 110 && std::abs(p.red - p.green) < 12 && std::abs(p.green - p.blue) < 12;
  }
  static int count(const RenderedImage& image, Rect area,
                   const std::function<bool(RenderedImage::RGBA)>& test) {
    int n = 0;
    for (double y = area.y; y < area.maxY(); y += 0.5)
      for (double x = area.x; x < area.maxX(); x += 0.5) n += test(image.pixelAt({x, y})) ? 1 : 0;
    return n;
  }
  static const LayoutBox* findKind(const LayoutBox& box, std::string_view kind) {
    if (box.kind == kind) return &box;
    for (const LayoutBox& child : box.children)
      if (const LayoutBox* found = findKind(child, kind)) return found;
    return nullptr;
  }
};

TEST(TransitArcGeometry, OfTheReferenceMediumWidget) {
  const struct {
    double progress;
    double theta;
  } cases[] = {{-0.5, -19}, {0, -19}, {0.25, -9.5}, {0.5, 0}, {1, 19}, {3, 19}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.progress);
    const TransitArcGeometry g = TransitArcGeometry::of(kMedium, c.progress);
    EXPECT_DOUBLE_EQ(g.scale, 1);
    EXPECT_NEAR(g.radius, 259.921, 1e-9);
    EXPECT_NEAR(g.baseLine, 105.235, 1e-9);
    EXPECT_NEAR(g.center.x, 169, 1e-9);
    EXPECT_NEAR(g.center.y, 365.156, 1e-9);
    EXPECT_NEAR(g.remainingTop, 129, 1e-9);
    EXPECT_NEAR(g.innerRingRadius, 129.478, 1e-9);
    EXPECT_NEAR(g.markerDegrees, c.theta, 1e-9);
    const double r = 258.921, t = c.theta * M_PI / 180;
    EXPECT_NEAR(g.marker.x, 169 + r * std::sin(t), 1e-9);
    EXPECT_NEAR(g.marker.y, 365.156 - r * std::cos(t), 1e-9);
  }
  EXPECT_NEAR(TransitArcGeometry::of(kMedium, 0.5).marker.y, 106.235, 1e-9);
  const TransitArcGeometry doubled = TransitArcGeometry::of({676, 316}, 0);
  EXPECT_DOUBLE_EQ(doubled.scale, 2);
  EXPECT_NEAR(doubled.remainingTop, 316 - 58, 1e-9);
}

TEST_F(TransitsViewsTest, MediumArcLayoutAtProgressZeroHalfAndOne) {
  const struct {
    double progress;
    double theta;
    double sweep;  // degrees of arc drawn
  } cases[] = {{0, -19, 60}, {0.5, 0, 41}, {1, 19, 22}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.progress);
    const LayoutResult result =
        laidOut(TransitsWidgetView(model(c.progress)), WidgetFamily::systemMedium, kMedium);
    const TransitArcGeometry g = TransitArcGeometry::of(kMedium, c.progress);

    const auto& arc = std::get<ShapeDraw>(result.find("arc")->draw);
    ASSERT_EQ(arc.path.elements().size(), 1u);
    const auto& element = std::get<Path::Arc>(arc.path.elements()[0]);
    EXPECT_NEAR(element.radius, 258.921, 1e-9);
    EXPECT_NEAR(element.center.y, 365.156, 1e-9);
    EXPECT_NEAR(element.startAngle.degreesValue(), c.theta - 90, 1e-9);
    EXPECT_NEAR(element.endAngle.degreesValue(), -49, 1e-9);
    EXPECT_NEAR(element.endAngle.degreesValue() - element.startAngle.degreesValue(), c.sweep, 1e-9);
    EXPECT_FALSE(element.clockwise);
    EXPECT_EQ(arc.stroke.lineWidth, 2);
    EXPECT_EQ(arc.stroke.lineCap, LineCap::round);

    // The planets row is centred on the marker and turned by θ about its centre.
    const Rect planets = result.find("planets")->frame;
    EXPECT_NEAR(planets.midX(), g.marker.x, 1e-6);
    EXPECT_NEAR(planets.midY(), g.marker.y, 1e-6);
    EXPECT_NEAR(planets.width, 28, 1e-9);
    const LayoutBox* rotation = findKind(result.root, "rotation");
    ASSERT_NE(rotation, nullptr);
    const auto& turn = std::get<EffectDraw>(rotation->draw).transform;
    EXPECT_NEAR(std::atan2(turn.b, turn.a) * 180 / M_PI, c.theta, 1e-9);

    // The remaining time: a frame as wide as the widget, its top moved to H − 29.
    const LayoutBox* offset = findKind(result.root, "offset");
    ASSERT_NE(offset, nullptr);
    EXPECT_NEAR(offset->frame.y + std::get<EffectDraw>(offset->draw).transform.ty, 129, 1e-9);
    EXPECT_NEAR(offset->frame.width, 338, 1e-9);
    EXPECT_EQ(std::get<TextDraw>(result.find("remaining")->draw).text, "2 DAYS LEFT");

    // The glow is masked by the ring, filled even-odd.
    const LayoutBox* mask = findKind(result.root, "mask");
    ASSERT_NE(mask, nullptr);
    ASSERT_EQ(mask->children.size(), 2u);
    const LayoutBox* ring = findKind(mask->children[1], "Shape");
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(std::get<ShapeDraw>(ring->draw).rule, FillRule::evenOdd);
  }
}

TEST_F(TransitsViewsTest, MediumArcPixels) {
  // A point of the arc circle at an angle (degrees, clockwise from 3 o'clock).
  auto onArc = [](double degrees, double radius = 258.921) {
    const double a = degrees * M_PI / 180;
    return Point{169 + radius * std::cos(a), 365.156 + radius * std::sin(a)};
  };
  const struct {
    double progress;
    bool arcAtMinus100;  // the arc reaches 100° left of... −100°, only from the marker at −109°
  } cases[] = {{0, true}, {0.5, false}, {1, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.progress);
    const LayoutResult result =
        laidOut(TransitsWidgetView(model(c.progress)), WidgetFamily::systemMedium, kMedium);
    const RenderedImage image = drawn(result);
    EXPECT_TRUE(orange(image.pixelAt(onArc(-60))));
    EXPECT_EQ(orange(image.pixelAt(onArc(-100))), c.arcAtMinus100);
    // The glow brightens the rim just inside the circle; outside it the mask leaves the
    // background.
    const auto inside = image.pixelAt(onArc(-120, 255.9));
    const auto outside = image.pixelAt(onArc(-120, 264));
    EXPECT_GT(inside.green, outside.green + 4);
    EXPECT_LT(outside.green, 0x1D + 3);
    // The remaining time is drawn in grey under the base line, not above it.
    EXPECT_GT(count(image, {120, 129, 98, 14}, lightGrey), 10);
    EXPECT_EQ(count(image, {120, 108, 98, 20}, lightGrey), 0);
  }
}

TEST_F(TransitsViewsTest, PagerRunsTheIntentAndEverythingElseOpensTheLink) {
  const struct {
    WidgetFamily family;
    Size size;
    double pagerMaxY;
  } cases[] = {{WidgetFamily::systemMedium, kMedium, 16 + 28},
               {WidgetFamily::systemSmall, kSmall, 158 - 16},
               {WidgetFamily::systemLarge, kSmall, 158 - 16}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size.width);
    const LayoutResult result = laidOut(TransitsWidgetView(model(0.5)), c.family, c.size);
    ASSERT_EQ(result.tapTargets.size(), 2u);
    EXPECT_EQ(result.tapTargets[0].url, "widget://transits?id=sat%201");
    EXPECT_EQ(result.tapTargets[0].frame, (Rect{0, 0, c.size.width, c.size.height}));
    EXPECT_EQ(result.tapTargets[1].intent, "NextTransitIntent");
    const Rect pager = result.tapTargets[1].frame;
    EXPECT_NEAR(pager.height, 28, 1e-9);
    EXPECT_NEAR(pager.maxX(), c.size.width - 16, 1e-9);
    EXPECT_NEAR(pager.maxY(), c.pagerMaxY, 1e-9);
    EXPECT_EQ(result.find("arcView") != nullptr, c.family == WidgetFamily::systemMedium);
    EXPECT_EQ(std::get<TextDraw>(result.find("till")->draw).text, "UNTIL AUGUST 30");
  }
}

TEST_F(TransitsViewsTest, AWiderPagerTextWidensTheCapsuleAndNarrowsTheTitle) {
  const LayoutResult narrow =
      laidOut(TransitsWidgetView(model(0.5, "1/2")), WidgetFamily::systemMedium, kMedium);
  const LayoutResult wide =
      laidOut(TransitsWidgetView(model(0.5, "12/12")), WidgetFamily::systemMedium, kMedium);
  EXPECT_GT(wide.tapTargets[1].frame.width, narrow.tapTargets[1].frame.width);
  EXPECT_LT(wide.find("titleBlock")->frame.width, narrow.find("titleBlock")->frame.width);
  EXPECT_NEAR(wide.find("titleBlock")->frame.maxX() + 6, wide.tapTargets[1].frame.x, 1e-9);
}

TEST_F(TransitsViewsTest, PlanetsOverlapInListOrderAndAnEmptyListDrawsNone) {
  const std::vector<std::string> three = {"PlanetObject_mars", "PlanetObject_mars",
                                          "PlanetObject_sun"};
  const LayoutResult small =
      laidOut(TransitsWidgetView(model(0.5, "1/1", three)), WidgetFamily::systemSmall, kSmall);
  const Rect first = small.find("planet0")->frame, second = small.find("planet1")->frame;
  EXPECT_NEAR(second.x - first.maxX(), -10.27, 1e-9);
  EXPECT_NEAR(small.find("planet2")->frame.x - second.maxX(), -10.27, 1e-9);
  EXPECT_NEAR(first.x, 16, 1e-9);

  const LayoutResult medium =
      laidOut(TransitsWidgetView(model(0.5, "1/1", three)), WidgetFamily::systemMedium, kMedium);
  EXPECT_NEAR(medium.find("planet1")->frame.x - medium.find("planet0")->frame.maxX(), -8, 1e-9);
  EXPECT_NEAR(medium.find("planets")->frame.midX(), 169, 1e-6);

  const LayoutResult none =
      laidOut(TransitsWidgetView(model(0.5, "1/1", {})), WidgetFamily::systemMedium, kMedium);
  EXPECT_EQ(none.find("planet0"), nullptr);
  EXPECT_NE(none.find("arc"), nullptr);
  EXPECT_NE(none.find("remaining"), nullptr);
}

// Picture sizes from the packaged catalogue, counting the pictures laid out.
class CountingAssetSizes : public AssetSizes {
 public:
  std::optional<Size> sizeOfAsset(std::string_view name) const override {
    ++calls;
    return catalog_.sizeOfAsset(name);
  }
  mutable int calls = 0;

 private:
  DrawingAssetSizes catalog_;
};

// A transit naming ten thousand planets draws exactly what the few that fit draw, and builds and
// lays out no picture past them.
TEST_F(TransitsViewsTest, TenThousandPlanetsDrawOnlyTheFewThatShow) {
  std::vector<std::string> many;
  for (int i = 0; i < 10000; ++i) many.push_back(i % 2 ? "PlanetObject_mars" : "PlanetObject_sun");
  const struct {
    WidgetFamily family;
    Size size;
    size_t shown;  // whole pictures across the row's room
  } cases[] = {
      {WidgetFamily::systemSmall, kSmall, 6},     // 126 points, a picture every 17.73
      {WidgetFamily::systemMedium, kMedium, 16},  // 338 points, a picture every 20
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size.width);
    const std::vector<std::string> few(many.begin(), many.begin() + c.shown);
    auto laid = [&](const std::vector<std::string>& planets, const CountingAssetSizes& assets) {
      Environment env;
      env.widgetFamily = c.family;
      env.now = at("2025-05-10T12:00:00Z");
      return layout(TransitsWidgetView(model(0.3, "1/1", planets)), c.size, env,
                    DrawingTextMeasurer(), assets);
    };
    const CountingAssetSizes manyAssets, fewAssets;
    const LayoutResult fromMany = laid(many, manyAssets);
    const LayoutResult fromFew = laid(few, fewAssets);
    EXPECT_EQ(fromMany.dump(), fromFew.dump());
    EXPECT_NE(fromMany.find("planet" + std::to_string(c.shown - 1)), nullptr);
    EXPECT_EQ(fromMany.find("planet" + std::to_string(c.shown)), nullptr);
    EXPECT_EQ(manyAssets.calls, fewAssets.calls);
    EXPECT_LT(manyAssets.calls, 200);
    EXPECT_EQ(drawn(fromMany).bitmap.pixels, drawn(fromFew).bitmap.pixels);
  }
}

TEST_F(TransitsViewsTest, TheEntryViewDrawsTheStubWithItsSaturn) {
  Device::Override device(at("2025-05-10T12:00:00Z"), "UTC", "en_US");
  const LayoutResult result = laidOut(TransitsWidgetEntryView(makeStubTransitsEntry(Device::now())),
                                      WidgetFamily::systemSmall, kSmall);
  const RenderedImage image = drawn(result);
  // The dark gradient container at the corners; the Saturn picture is not background.
  EXPECT_EQ(image.pixelAt({1, 1}), (RenderedImage::RGBA{0x1B, 0x1D, 0x21, 255}));
  const Rect saturn = result.find("planet0")->frame;
  EXPECT_NE(image.pixelAt({saturn.midX(), saturn.midY()}), image.pixelAt({saturn.midX(), 60}));
}

}  // namespace
}  // namespace nivora

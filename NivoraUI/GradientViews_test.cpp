#include "NivoraUI/GradientViews.h"

#include <gtest/gtest.h>

#include "NivoraUI/Style/UIColorGradient.h"
#include "NivoraUI/ToolkitInterfaceClasses.h"
#include "platform/uikit/InterfaceFile.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/ViewRendering.h"

namespace nivora {
namespace {

using platform::CGRect;
using platform::UIView;
using RGBA = platform::ui::RenderedImage::RGBA;

// How far two colours are apart, channel by channel.
int distance(RGBA a, RGBA b) {
  return std::max(
      {std::abs(a.red - b.red), std::abs(a.green - b.green), std::abs(a.blue - b.blue)});
}
RGBA rgba(const platform::UIColor& c) {
  return {static_cast<int>(std::lround(c.red * 255)), static_cast<int>(std::lround(c.green * 255)),
          static_cast<int>(std::lround(c.blue * 255)), 255};
}

TEST(RadialOrangeGradientViewTest, DrawsOncePerDistinctSize) {
  platform::UIScreen::select("iphone-15");
  auto view = UIView::make<RadialOrangeGradientView>(CGRect{});
  view->setBounds({0, 0, 100, 40});
  view->setBounds({0, 0, 100, 40});
  view->setFrame({30, 30, 100, 40});  // moved, same size
  EXPECT_EQ(view->renderCount(), 1);
  auto first = view->lastRenderedImage;
  view->setBounds({0, 0, 100, 41});
  EXPECT_EQ(view->renderCount(), 2);
  EXPECT_NE(view->lastRenderedImage, first);
  EXPECT_EQ(view->gradientLayer->frame(), (CGRect{0, 0, 100, 41}));
  EXPECT_EQ(view->gradientLayer->contents(), view->lastRenderedImage);
  EXPECT_EQ(view->lastRenderedImage->size(), (platform::CGSize{100, 41}));

  // Empty bounds leave the layer and the picture as they were.
  view->setBounds({0, 0, 0, 41});
  EXPECT_EQ(view->renderCount(), 2);
  EXPECT_EQ(view->gradientLayer->frame(), (CGRect{0, 0, 100, 41}));

  // The corner radius of the view's layer is carried to the gradient at the next change.
  view->layer()->setCornerRadius(8);
  view->setBounds({0, 0, 100, 41});
  EXPECT_EQ(view->gradientLayer->cornerRadius(), 8);
  EXPECT_TRUE(view->gradientLayer->masksToBounds());
}

TEST(RadialOrangeGradientViewTest, CentreIsThePrimaryOrangeAndTheEdgeFadesToTheSecondary) {
  auto view = UIView::make<RadialOrangeGradientView>(CGRect{0, 0, 200, 100});
  view->setBounds({0, 0, 200, 100});
  auto image = platform::renderView(*view, 1);
  ASSERT_TRUE(image.ok()) << image.error();
  const RGBA centre = image->pixelAt({100, 50}), corner = image->pixelAt({0.5, 0.5});
  EXPECT_LE(distance(centre, rgba(UIColorGradient::raidialOrangePrimary())), 3);
  // The end circle's radius is the larger side: the corner (at 112 of 200) is past halfway.
  const RGBA primary = rgba(UIColorGradient::raidialOrangePrimary());
  const RGBA secondary = rgba(UIColorGradient::radialOrangeSecondary());
  EXPECT_LT(distance(corner, secondary), distance(corner, primary));
  EXPECT_GT(distance(corner, secondary), 10);  // not yet all the way
}

TEST(AutoLayoutGradientViewTest, TheLayerFollowsTheBoundsAndTheModel) {
  auto view = UIView::make<AutoLayoutGradientView>(CGRect{});
  ASSERT_EQ(view->layer()->sublayers().size(), 1u);
  view->setBounds({0, 0, 120, 60});
  EXPECT_EQ(view->gradientLayer->frame(), (CGRect{0, 0, 120, 60}));
  view->setBounds({0, 0, 0, 0});  // empty: the layer keeps its frame
  EXPECT_EQ(view->gradientLayer->frame(), (CGRect{0, 0, 120, 60}));

  const platform::UIColor red{1, 0, 0, 1}, blue{0, 0, 1, 1};
  view->update(AutoLayoutGradientViewModel({red, blue}, {0, 1}, platform::CGPoint{0, 0.5},
                                           platform::CGPoint{1, 0.5}));
  EXPECT_EQ(view->gradientLayer->startPoint(), (platform::CGPoint{0, 0.5}));
  view->update(AutoLayoutGradientViewModel({blue, red}, {0.2, 0.8}));
  EXPECT_EQ(view->gradientLayer->colors(), (std::vector<platform::UIColor>{blue, red}));
  EXPECT_EQ(view->gradientLayer->locations(), (std::vector<double>{0.2, 0.8}));
  EXPECT_EQ(view->gradientLayer->startPoint(), (platform::CGPoint{0, 0.5}));  // kept
  EXPECT_EQ(view->gradientLayer->endPoint(), (platform::CGPoint{1, 0.5}));

  view->setBounds({0, 0, 120, 60});
  auto image = platform::renderView(*view, 1);
  ASSERT_TRUE(image.ok());
  EXPECT_LE(distance(image->pixelAt({1, 30}), {0, 0, 255, 255}), 3);    // before 0.2: blue
  EXPECT_LE(distance(image->pixelAt({119, 30}), {255, 0, 0, 255}), 3);  // after 0.8: red
}

TEST(RadialGradientBadgeViewTest, ItsOwnLayerIsARadialOrangeGradient) {
  auto badge = UIView::make<RadialGradientBadgeView>(CGRect{0, 0, 40, 40});
  auto layer = badge->gradientLayer();
  ASSERT_TRUE(layer);
  EXPECT_EQ(layer->type(), platform::CAGradientLayer::Type::radial);
  EXPECT_EQ(layer->colors(),
            (std::vector<platform::UIColor>{UIColorGradient::raidialOrangePrimary(),
                                            UIColorGradient::radialOrangeSecondary()}));
  EXPECT_EQ(layer->startPoint(), (platform::CGPoint{0.5, 0.5}));
  EXPECT_EQ(layer->endPoint(), (platform::CGPoint{1, 1}));
  auto image = platform::renderView(*badge, 1);
  ASSERT_TRUE(image.ok());
  EXPECT_LE(distance(image->pixelAt({20, 20}), rgba(UIColorGradient::raidialOrangePrimary())), 4);
  EXPECT_LE(distance(image->pixelAt({39.5, 20}), rgba(UIColorGradient::radialOrangeSecondary())),
            8);
}

TEST(RadialGradientViewTest, CapsuleCornersAndRedrawOnlyOnResize) {
  const struct {
    std::optional<double> override;
    double radius;
  } cases[] = {{std::nullopt, 40}, {8, 8}};
  for (const auto& c : cases) {
    auto view = UIView::make<RadialGradientView>(CGRect{0, 0, 200, 80});
    ASSERT_EQ(view->layer()->sublayers().front(), view->gradientLayer);  // below all others
    view->cornerRadiusOverride = c.override;
    view->layoutIfNeeded();
    EXPECT_EQ(view->layer()->cornerRadius(), c.radius);
    EXPECT_TRUE(view->clipsToBounds());
  }
  auto view = UIView::make<RadialGradientView>(CGRect{0, 0, 120, 60});
  EXPECT_EQ(view->gradientLayer->centerColor(), view->yellowColor);
  EXPECT_EQ(view->gradientLayer->edgeColor(), view->orangeColor);
  view->layoutIfNeeded();
  view->gradientLayer->displayIfNeeded();
  EXPECT_EQ(view->gradientLayer->displayCount(), 1);
  EXPECT_TRUE(view->gradientLayer->animationKeys().empty());  // never animates
  // The end circle of a 120 x 60 layer has radius 100: the paint's box is its square.
  const auto& drawn = view->gradientLayer->drawnContent();
  ASSERT_EQ(drawn.size(), 1u);
  const auto& fill = std::get<platform::ui::DisplayList::FillPath>(drawn[0]);
  EXPECT_EQ(fill.box, (CGRect{-40, -70, 200, 200}));

  view->setFrame({10, 10, 120, 60});  // moved only
  view->setNeedsLayout();
  view->layoutIfNeeded();
  view->gradientLayer->displayIfNeeded();
  EXPECT_EQ(view->gradientLayer->displayCount(), 1);
  view->setFrame({10, 10, 140, 60});
  view->layoutIfNeeded();
  view->gradientLayer->displayIfNeeded();
  EXPECT_EQ(view->gradientLayer->displayCount(), 2);

  auto image = platform::renderView(*view, 1);
  ASSERT_TRUE(image.ok());
  EXPECT_LE(distance(image->pixelAt({70, 30}), rgba(view->yellowColor)), 3);
  EXPECT_EQ(image->pixelAt({0.5, 0.5}).alpha, 0);  // outside the capsule
}

TEST(GradientViewsTest, OnlyTheCapsuleComesFromAnInterfaceFile) {
  registerToolkitInterfaceClasses();
  auto loaded = platform::loadInterface(
      R"({"views":{"id":"root","class":"UIView","subviews":[{"id":"pill","class":"RadialGradientView"}]}})");
  ASSERT_TRUE(loaded.ok()) << loaded.error();
  EXPECT_NE(std::dynamic_pointer_cast<RadialGradientView>(loaded->views.at("pill")), nullptr);
  for (const char* name :
       {"AutoLayoutGradientView", "RadialOrangeGradientView", "RadialGradientBadgeView"}) {
    auto refused = platform::loadInterface(std::string(R"({"views":{"id":"root","class":")") +
                                           name + R"("}})");
    ASSERT_FALSE(refused.ok()) << name;
    EXPECT_NE(refused.error().find("built in code only"), std::string::npos) << refused.error();
  }
}

}  // namespace
}  // namespace nivora

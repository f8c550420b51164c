#include "NivoraUI/VisualEffectView.h"

#include <gtest/gtest.h>

#include "platform/uikit/ViewRendering.h"

namespace nivora {
namespace {

using platform::CGRect;
using platform::UIColor;
using platform::UIView;

TEST(VisualEffectViewTest, SettingsReadAndWriteAsTheCustomBlurEffect) {
  auto view = UIView::make<VisualEffectView>();
  EXPECT_EQ(view->scale(), 1);
  EXPECT_EQ(view->blurRadius(), 0);
  EXPECT_EQ(view->colorTint(), std::nullopt);
  EXPECT_EQ(view->colorTintAlpha(), 0);
  EXPECT_EQ(view->saturationDeltaFactor(), 1);

  view->setColorTintAlpha(0.5);  // no tint: stays none
  EXPECT_EQ(view->colorTint(), std::nullopt);
  EXPECT_EQ(view->colorTintAlpha(), 0);

  view->setColorTint(UIColor{0.2, 0.1, 0.4, 1});
  view->setColorTintAlpha(0.4);
  EXPECT_EQ(view->colorTint(), (UIColor{0.2, 0.1, 0.4, 0.4}));
  EXPECT_EQ(view->colorTintAlpha(), 0.4);
  view->setBlurRadius(12);
  view->setSaturationDeltaFactor(1.6);
  view->setScale(0.5);
  EXPECT_EQ(view->blurRadius(), 12);
  EXPECT_EQ(view->saturationDeltaFactor(), 1.6);
  EXPECT_EQ(view->scale(), 0.5);
  // Each setting survives the refresh that the others make.
  EXPECT_EQ(view->colorTint(), (UIColor{0.2, 0.1, 0.4, 0.4}));
  const auto backdrop = view->layer()->backdrop();
  ASSERT_TRUE(backdrop);
  EXPECT_EQ(*backdrop, (platform::BackdropSettings{12, 1.6, UIColor{0.2, 0.1, 0.4, 0.4}, 0.5}));

  int calls = 0;
  view->boundsDidChangeAction = [&] { ++calls; };
  view->setFrame({0, 0, 50, 50});
  view->setBounds({0, 0, 50, 50});
  EXPECT_EQ(calls, 2);
}

// Red on the left half, blue on the right, a blur view over the middle.
platform::ui::RenderedImage drawHalves(double radius, double saturation,
                                       std::optional<UIColor> tint) {
  auto root = UIView::make<UIView>(CGRect{0, 0, 200, 100});
  auto left = UIView::make<UIView>(CGRect{0, 0, 100, 100});
  left->setBackgroundColor(UIColor{1, 0, 0, 1});
  auto right = UIView::make<UIView>(CGRect{100, 0, 100, 100});
  right->setBackgroundColor(UIColor{0, 0, 1, 1});
  auto blur = UIView::make<VisualEffectView>(CGRect{40, 20, 120, 60});
  blur->setBlurRadius(radius);
  blur->setSaturationDeltaFactor(saturation);
  blur->setColorTint(tint);
  for (const auto& v : {left, right, std::static_pointer_cast<UIView>(blur)}) root->addSubview(v);
  auto image = platform::renderView(*root, 2);
  EXPECT_TRUE(image.ok());
  return image.ok() ? *image : platform::ui::RenderedImage{};
}

TEST(VisualEffectViewTest, BlursWhatLiesBehindWithinItsBoundsOnly) {
  const auto sharp = drawHalves(0, 1, std::nullopt);
  const auto blurred = drawHalves(10, 1, std::nullopt);
  // Far from the edge between the halves the colours stay; at the edge they mix.
  EXPECT_GT(blurred.pixelAt({50, 50}).red, 240);
  EXPECT_GT(blurred.pixelAt({150, 50}).blue, 240);
  const auto edge = blurred.pixelAt({98, 50});
  EXPECT_GT(edge.red, 60);
  EXPECT_GT(edge.blue, 60);
  EXPECT_EQ(sharp.pixelAt({98, 50}).blue, 0);
  // The edge is soft: the colour changes gradually across it (a Gaussian of 10 points).
  int steps = 0;
  int last = blurred.pixelAt({80, 50}).blue;
  for (double x = 81; x <= 120; x += 1) {
    const int blue = blurred.pixelAt({x, 50}).blue;
    EXPECT_GE(blue, last - 1);
    if (blue > last) ++steps;
    last = blue;
  }
  EXPECT_GT(steps, 20);
  // Outside the view nothing is blurred.
  EXPECT_EQ(blurred.pixelAt({98, 10}).blue, 0);
}

TEST(VisualEffectViewTest, SaturationAndTint) {
  const auto grey = drawHalves(4, 0, std::nullopt);
  const auto c = grey.pixelAt({60, 50});
  EXPECT_NEAR(c.red, c.green, 2);
  EXPECT_NEAR(c.green, c.blue, 2);
  EXPECT_GT(c.red, 40);  // red's luminance, not black
  const auto tinted = drawHalves(4, 1, UIColor{1, 1, 1, 0.5});
  const auto t = tinted.pixelAt({60, 50});
  EXPECT_NEAR(t.red, 255, 2);
  EXPECT_NEAR(t.green, 128, 3);
  EXPECT_NEAR(t.blue, 128, 3);
}

}  // namespace
}  // namespace nivora

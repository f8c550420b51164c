#include "NivoraUI/GradientViews.h"

#include <algorithm>

#include "NivoraUI/Style/UIColorGradient.h"
#include "NivoraUI/Style/UIColorHex.h"
#include "platform/uikit/CGContext.h"
#include "platform/uikit/UIScreen.h"

namespace nivora {

using platform::CGRect;

void AutoLayoutGradientView::configure() {
  layer()->addSublayer(gradientLayer);
  makeObserverAndAdd(*this, [](platform::UIView& view, CGRect bounds) {
    if (platform::isEmpty(bounds)) return;
    static_cast<AutoLayoutGradientView&>(view).gradientLayer->setFrame(bounds);
  });
}

void AutoLayoutGradientView::update(const AutoLayoutGradientViewModel& model) {
  gradientLayer->setColors(model.colors);
  gradientLayer->setLocations(model.locations);
  if (model.startPoint) gradientLayer->setStartPoint(*model.startPoint);
  if (model.endPoint) gradientLayer->setEndPoint(*model.endPoint);
}

void RadialOrangeGradientView::configure() {
  layer()->addSublayer(gradientLayer);
  gradientLayer->setMasksToBounds(true);
  makeObserverAndAdd(*this, [](platform::UIView& view, CGRect bounds) {
    static_cast<RadialOrangeGradientView&>(view).boundsChanged(bounds);
  });
}

void RadialOrangeGradientView::boundsChanged(CGRect bounds) {
  if (platform::isEmpty(bounds)) return;
  if (!lastRenderedImage || lastRenderedImage->size() != bounds.size()) {
    const double radius = std::max(bounds.width, bounds.height);
    lastRenderedImage = platform::UIImage::render(
        bounds.size(), platform::UIScreen::main().scale(), [&](platform::CGContext& context) {
          auto gradient = platform::CGGradient::make(
              {UIColorGradient::raidialOrangePrimary(), UIColorGradient::radialOrangeSecondary()},
              {0, 1});
          const platform::CGPoint center{bounds.width / 2, bounds.height / 2};
          if (gradient) context.drawRadialGradient(*gradient, center, 0, center, radius);
        });
    ++renderCount_;
  }
  gradientLayer->setFrame(bounds);
  if (lastRenderedImage) gradientLayer->setContents(lastRenderedImage);
  gradientLayer->setCornerRadius(layer()->cornerRadius());
}

void RadialGradientBadgeView::didCreate() {
  auto gradient = gradientLayer();
  gradient->setType(platform::CAGradientLayer::Type::radial);
  gradient->setColors(
      {UIColorGradient::raidialOrangePrimary(), UIColorGradient::radialOrangeSecondary()});
  gradient->setStartPoint({0.5, 0.5});
  gradient->setEndPoint({1, 1});
}

RadialGradientLayer::RadialGradientLayer() { setNeedsDisplayOnBoundsChange(false); }

void RadialGradientLayer::setCenterColor(platform::UIColor color) {
  centerColor_ = color;
  setNeedsDisplay();
}

void RadialGradientLayer::setEdgeColor(platform::UIColor color) {
  edgeColor_ = color;
  setNeedsDisplay();
}

void RadialGradientLayer::draw(platform::CGContext& context) {
  const CGRect b = bounds();
  auto gradient = platform::CGGradient::make({centerColor_, edgeColor_}, {0, 1});
  const double radius = std::max(b.width, b.height) / 1.2;
  if (!gradient || !(radius > 0)) return;
  const platform::CGPoint center{b.midX(), b.midY()};
  context.drawRadialGradient(*gradient, center, 0, center, radius);
}

RadialGradientView::RadialGradientView(CGRect frame)
    : UIView(frame),
      yellowColor(UIColorFromHex("#F7B64D", 1)),
      orangeColor(UIColorFromHex("#D3774D", 1)) {}

void RadialGradientView::didCreate() {
  gradientLayer->setCenterColor(yellowColor);
  gradientLayer->setEdgeColor(orangeColor);
  layer()->insertSublayer(gradientLayer, 0);
}

void RadialGradientView::layoutSubviews() {
  UIView::layoutSubviews();
  if (gradientLayer->bounds() != bounds()) {
    platform::CATransaction::begin();
    platform::CATransaction::setDisableActions(true);
    gradientLayer->setFrame(bounds());
    platform::CATransaction::commit();
    gradientLayer->setNeedsDisplay();
  }
  layer()->setCornerRadius(cornerRadiusOverride.value_or(bounds().height / 2));
  setClipsToBounds(true);
}

}  // namespace nivora

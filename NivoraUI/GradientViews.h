#pragma once
// The toolkit's gradient views, all on the orange palette or on colours the caller gives:
//   AutoLayoutGradientView   a linear gradient layer that follows the view's size, set from a model
//   RadialOrangeGradientView an orange radial gradient drawn once per distinct size into a bitmap
//                            and reused while the size stays
//   RadialGradientBadgeView  a view whose own layer is a radial gradient layer
//   RadialGradientView       a capsule drawing a radial gradient with a layer of its own
//                            (RadialGradientLayer), redrawn only when its size changes
// Only RadialGradientView may come from an interface file; the others are built in code.
// Main thread only.

#include <memory>
#include <optional>
#include <vector>

#include "NivoraUI/AbstractView.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/UIImage.h"

namespace nivora {

struct AutoLayoutGradientViewModel {
  AutoLayoutGradientViewModel(std::vector<platform::UIColor> colors, std::vector<double> locations,
                              std::optional<platform::CGPoint> startPoint = std::nullopt,
                              std::optional<platform::CGPoint> endPoint = std::nullopt)
      : colors(std::move(colors)),
        locations(std::move(locations)),
        startPoint(startPoint),
        endPoint(endPoint) {}

  std::vector<platform::UIColor> colors;
  std::vector<double> locations;                // 0...1, one a colour
  std::optional<platform::CGPoint> startPoint;  // none: keep the layer's
  std::optional<platform::CGPoint> endPoint;    // none: keep the layer's
};

class AutoLayoutGradientView : public AbstractView {
 public:
  using AbstractView::AbstractView;
  void update(const AutoLayoutGradientViewModel& model);
  const std::shared_ptr<platform::CAGradientLayer> gradientLayer =
      std::make_shared<platform::CAGradientLayer>();

 protected:
  // Adds the gradient layer and makes it follow every non-empty bounds of the view.
  void configure() override;
};

class RadialOrangeGradientView : public AbstractView {
 public:
  using AbstractView::AbstractView;
  const std::shared_ptr<platform::CALayer> gradientLayer = std::make_shared<platform::CALayer>();
  std::shared_ptr<platform::UIImage> lastRenderedImage;
  // How many bitmaps the view has drawn (for tests and benchmarks).
  int renderCount() const { return renderCount_; }

 protected:
  void configure() override;

 private:
  void boundsChanged(platform::CGRect bounds);
  int renderCount_ = 0;
};

class RadialGradientBadgeView : public platform::UIView {
 public:
  using UIView::UIView;
  std::shared_ptr<platform::CAGradientLayer> gradientLayer() const {
    return std::static_pointer_cast<platform::CAGradientLayer>(layer());
  }

 protected:
  std::shared_ptr<platform::CALayer> makeBackingLayer() override {
    return std::make_shared<platform::CAGradientLayer>();
  }
  void didCreate() override;
};

// A radial gradient from the centre colour to the edge colour over the larger side / 1.2, drawn
// only when asked (never on a bounds change of its own) and never animated.
class RadialGradientLayer : public platform::CALayer {
 public:
  RadialGradientLayer();
  const platform::UIColor& centerColor() const { return centerColor_; }
  void setCenterColor(platform::UIColor color);
  const platform::UIColor& edgeColor() const { return edgeColor_; }
  void setEdgeColor(platform::UIColor color);

  std::optional<platform::CAAnimation> action(const std::string& key) override {
    return std::nullopt;
  }
  void draw(platform::CGContext& context) override;

 private:
  platform::UIColor centerColor_{1, 0.5, 0, 1};  // the platform's standard orange
  platform::UIColor edgeColor_{1, 0, 0, 1};      // and red
};

class RadialGradientView : public platform::UIView {
 public:
  using UIView::UIView;
  const std::shared_ptr<RadialGradientLayer> gradientLayer =
      std::make_shared<RadialGradientLayer>();
  const platform::UIColor yellowColor;
  const platform::UIColor orangeColor;
  // None: half the height (a capsule or a circle).
  std::optional<double> cornerRadiusOverride;

  explicit RadialGradientView(platform::CGRect frame = {});
  void layoutSubviews() override;

 protected:
  void didCreate() override;
};

}  // namespace nivora

#pragma once
// A blur view whose blur radius, tint, tint alpha, saturation and scale can be set directly. The
// blur is the toolkit's own (a Gaussian of what lies behind the view, resaturated and tinted), not
// the platform's private internals; the five settings read and write as the platform's custom
// blur effect does:
//   colorTint              none at first; writing it refreshes the effect and sets the veil
//   colorTintAlpha         0 at first; writing it re-applies the current tint at that alpha
//                          (no tint: nothing changes)
//   blurRadius             0 at first (points, the Gaussian's standard deviation)
//   scale                  1 at first (the resolution the blur works at)
//   saturationDeltaFactor  1 at first
// Main thread only.

#include <functional>
#include <optional>

#include "platform/uikit/UIVisualEffectView.h"

namespace nivora {

class VisualEffectView : public platform::UIVisualEffectView {
 public:
  explicit VisualEffectView(std::optional<platform::UIBlurEffect> effect = std::nullopt);
  explicit VisualEffectView(platform::CGRect frame) : UIVisualEffectView(std::nullopt, frame) {}

  // Called after every write of the bounds.
  std::function<void()> boundsDidChangeAction;

  std::optional<platform::UIColor> colorTint() const;
  void setColorTint(std::optional<platform::UIColor> tint);
  double colorTintAlpha() const;
  void setColorTintAlpha(double alpha);
  double blurRadius() const;
  void setBlurRadius(double radius);
  double scale() const;
  void setScale(double scale);
  double saturationDeltaFactor() const;
  void setSaturationDeltaFactor(double factor);

  void setBounds(const platform::CGRect& bounds) override;

 protected:
  void didCreate() override;

 private:
  // The store of the tint alpha and scale, as the platform's custom blur effect keeps them.
  struct CustomBlurEffect {
    std::optional<double> colorTintAlpha;
    std::optional<double> scale;
  };
  // Sets the standard light effect as the base and returns the settings to change.
  platform::BackdropSettings refreshedSettings();

  CustomBlurEffect blurEffect;
  platform::BackdropSettings settings_{0, 1, std::nullopt, 1};
};

}  // namespace nivora

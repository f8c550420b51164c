#include "NivoraUI/VisualEffectView.h"

#include <cmath>

namespace nivora {

VisualEffectView::VisualEffectView(std::optional<platform::UIBlurEffect> effect)
    : UIVisualEffectView(std::move(effect)) {}

void VisualEffectView::didCreate() {
  UIVisualEffectView::didCreate();
  setScale(1);
  layer()->setBackdrop(settings_);
}

platform::BackdropSettings VisualEffectView::refreshedSettings() {
  // The effect is the standard light one underneath; the custom settings replace its values.
  setEffect(platform::UIBlurEffect{platform::UIBlurEffectStyle::light});
  return settings_;
}

std::optional<platform::UIColor> VisualEffectView::colorTint() const { return settings_.tint; }

void VisualEffectView::setColorTint(std::optional<platform::UIColor> tint) {
  settings_ = refreshedSettings();
  settings_.tint = tint;
  layer()->setBackdrop(settings_);
}

double VisualEffectView::colorTintAlpha() const { return blurEffect.colorTintAlpha.value_or(0); }

void VisualEffectView::setColorTintAlpha(double alpha) {
  if (!settings_.tint) return;  // no tint stays no tint
  blurEffect.colorTintAlpha = alpha;
  platform::UIColor tint = *settings_.tint;
  tint.alpha = alpha;
  setColorTint(tint);
}

double VisualEffectView::blurRadius() const { return settings_.radius; }

void VisualEffectView::setBlurRadius(double radius) {
  settings_ = refreshedSettings();
  settings_.radius = std::isfinite(radius) ? std::max(0.0, radius) : 0;
  layer()->setBackdrop(settings_);
}

double VisualEffectView::scale() const { return blurEffect.scale.value_or(1); }

void VisualEffectView::setScale(double scale) {
  blurEffect.scale = scale;
  settings_.scale = std::isfinite(scale) && scale > 0 ? std::min(scale, 1.0) : 1.0;
  layer()->setBackdrop(settings_);
}

double VisualEffectView::saturationDeltaFactor() const { return settings_.saturation; }

void VisualEffectView::setSaturationDeltaFactor(double factor) {
  settings_ = refreshedSettings();
  settings_.saturation = std::isfinite(factor) ? std::max(0.0, factor) : 1;
  layer()->setBackdrop(settings_);
}

void VisualEffectView::setBounds(const platform::CGRect& bounds) {
  UIVisualEffectView::setBounds(bounds);
  if (boundsDidChangeAction) boundsDidChangeAction();
}

}  // namespace nivora

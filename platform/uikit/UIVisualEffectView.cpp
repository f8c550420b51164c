/*
 * Translates a blur style into backdrop settings for the view's layer and keeps a content view as
 * large as the view itself. The content view is made in didCreate(), so layoutSubviews() needs
 * that to have run.
 */
#include "platform/uikit/UIVisualEffectView.h"

namespace platform {

BackdropSettings UIBlurEffect::settings() const {
  switch (style) {
    case UIBlurEffectStyle::extraLight:
      return {20, 1.8, UIColor{0.97, 0.97, 0.97, 0.8}, 1};
    case UIBlurEffectStyle::light:
      return {20, 1.8, UIColor{1, 1, 1, 0.3}, 1};
    case UIBlurEffectStyle::dark:
      return {20, 1.8, UIColor{0.11, 0.11, 0.11, 0.73}, 1};
    case UIBlurEffectStyle::regular:
    case UIBlurEffectStyle::prominent:
      break;
  }
  // Both remaining styles share this veil, at 50 %.
  return {20, 1.8, UIColor{0.97, 0.97, 0.97, 0.5}, 1};
}

UIVisualEffectView::UIVisualEffectView(std::optional<UIBlurEffect> effect, CGRect frame)
    : UIView(frame), effect_(std::move(effect)) {}

void UIVisualEffectView::didCreate() {
  contentView_ = UIView::make<UIView>(bounds());
  addSubview(contentView_);
  // The constructor only stored the effect; this puts it on the layer.
  setEffect(effect_);
}

void UIVisualEffectView::setEffect(std::optional<UIBlurEffect> effect) {
  effect_ = std::move(effect);
  layer()->setBackdrop(effect_ ? std::optional(effect_->settings()) : std::nullopt);
}

void UIVisualEffectView::layoutSubviews() {
  UIView::layoutSubviews();
  contentView_->setFrame(bounds());
}

}  // namespace platform

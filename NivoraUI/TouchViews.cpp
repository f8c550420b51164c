#include "NivoraUI/TouchViews.h"

namespace nivora {

void ResponsiveButton::animate(bool highlight, std::function<void()> completion) {
  const auto target =
      highlight ? platform::CGAffineTransform::scale(0.95, 0.95) : platform::CGAffineTransform{};
  platform::UIView::animate(
      0.1, 0, platform::UIViewAnimationOptions::none(), [this, target] { setTransform(target); },
      [completion = std::move(completion)](bool) {
        if (completion) completion();
      });
}

void ResponsiveButton::setHighlighted(bool highlighted) {
  UIButton::setHighlighted(highlighted);
  if (highlighted) {
    animatingHighlight = true;
    std::weak_ptr<platform::UIView> weak = sharedView();
    animate(true, [weak] {
      auto self = std::static_pointer_cast<ResponsiveButton>(weak.lock());
      if (!self) return;
      self->animatingHighlight = false;
      // Released during the press-in: spring back now that it is complete.
      if (!self->isHighlighted()) self->animate(false);
    });
  } else if (!animatingHighlight) {
    animate(false);
  }
}

void ResponsiveButton::setEnabled(bool enabled) {
  UIButton::setEnabled(enabled);
  setAlpha(enabled ? 1 : 0.3);
}

bool WellTappableImageView::pointInside(platform::CGPoint point, const platform::UIEvent*) const {
  const platform::CGRect b = bounds();
  return point.x >= b.x - 40 && point.x <= b.maxX() + 40 && point.y >= b.y - 40 &&
         point.y <= b.maxY() + 40;
}

}  // namespace nivora

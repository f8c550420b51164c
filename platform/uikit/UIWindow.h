#pragma once
// A window: the top-level view of a screen, sized to it, with the device's safe-area insets. Hosts
// and tests lay it out with layoutIfNeeded() before they read frames or draw. It also delivers
// simulated touches: a tap or a press at a point goes to the view the hit test
// finds there.

#include <memory>

#include "platform/uikit/UIView.h"

namespace platform {

class UIWindow : public UIView {
 public:
  // A window of the main screen's size (UIScreen::main()).
  UIWindow();
  explicit UIWindow(CGRect frame);

  // The on-screen keyboard's height (0: hidden).
  void setKeyboardHeight(double height);

  // Touches at a point of the window: the hit view's tap recognisers (matching the tap count)
  // fire; a control under the touch is highlighted while pressed and sends its actions on release
  // inside. Returns the view hit, if any.
  std::shared_ptr<UIView> sendTap(CGPoint point, int tapCount = 1);
  std::shared_ptr<UIView> touchDown(CGPoint point);
  void touchUp(CGPoint point);

 private:
  std::weak_ptr<UIView> touched_;
};

}  // namespace platform

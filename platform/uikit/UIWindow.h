#pragma once
// A window: the top-level view of a screen, sized to it, with the device's safe-area insets. A
// window made key and visible lays itself out after every turn of the main run loop, as the
// platform does before it draws; hosts and tests can also call layoutIfNeeded() themselves.
// It also delivers simulated touches: a tap or a press at a point goes to the view the hit test
// finds there.

#include <memory>

#include "platform/uikit/UIView.h"

namespace platform {

class UIViewController;

class UIWindow : public UIView {
 public:
  // A window of the main screen's size (UIScreen::main()).
  UIWindow();
  explicit UIWindow(CGRect frame);

  void makeKeyAndVisible();

  // The controller whose view fills the window.
  std::shared_ptr<UIViewController> rootViewController() const { return root_; }
  void setRootViewController(std::shared_ptr<UIViewController> controller);

  // The safe-area insets of the window itself (the device's).
  void setSafeAreaInsets(const UIEdgeInsets& insets);
  // The on-screen keyboard's height (0: hidden).
  void setKeyboardHeight(double height);

  // Touches at a point of the window: the hit view's tap recognisers (matching the tap count)
  // fire; a control under the touch is highlighted while pressed and sends its actions on release
  // inside. Returns the view hit, if any.
  std::shared_ptr<UIView> sendTap(CGPoint point, int tapCount = 1);
  std::shared_ptr<UIView> touchDown(CGPoint point);
  void touchUp(CGPoint point);

 private:
  std::shared_ptr<UIViewController> root_;
  std::weak_ptr<UIView> touched_;
  bool visible_ = false;
};

}  // namespace platform

#include "platform/uikit/UIWindow.h"

#include "platform/uikit/UIControl.h"
#include "platform/uikit/UIGestureRecognizer.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/internal/LayoutEngine.h"

namespace platform {

using uikit_internal::LayoutEngine;

UIWindow::UIWindow() : UIWindow(UIScreen::main().bounds()) {}

UIWindow::UIWindow(CGRect frame) : UIView(frame) {
  safeAreaInsets_ = UIScreen::main().device().safeArea;
}

void UIWindow::setKeyboardHeight(double height) {
  // The keyboard guides of every view follow the window's keyboard.
  std::vector<UIView*> stack{this};
  while (!stack.empty()) {
    UIView* v = stack.back();
    stack.pop_back();
    v->keyboardHeight_ = std::max(0.0, height);
    if (v->keyboardGuide_) LayoutEngine::owe(*v, LayoutEngine::kOwesSync);
    for (const auto& sub : v->subviews()) stack.push_back(sub.get());
  }
  LayoutEngine::main().bump();
}

std::shared_ptr<UIView> UIWindow::sendTap(CGPoint point, int tapCount) {
  layoutIfNeeded();
  auto hit = hitTest(point, nullptr);
  if (!hit) return nullptr;
  // The nearest recogniser on the hit view or its ancestors that wants this many taps.
  for (auto v = hit; v; v = v->superview()) {
    for (const auto& recognizer : v->gestureRecognizers()) {
      auto* tap = dynamic_cast<UITapGestureRecognizer*>(recognizer.get());
      if (tap && tap->isEnabled() && tap->numberOfTapsRequired == tapCount) {
        tap->fire();
        return hit;
      }
    }
  }
  for (int i = 0; i < tapCount; ++i) {
    touchDown(point);
    touchUp(point);
  }
  return hit;
}

std::shared_ptr<UIView> UIWindow::touchDown(CGPoint point) {
  layoutIfNeeded();
  auto hit = hitTest(point, nullptr);
  for (auto v = hit; v; v = v->superview()) {
    if (auto* control = dynamic_cast<UIControl*>(v.get())) {
      if (!control->isEnabled()) break;
      touched_ = v;
      control->setHighlighted(true);
      control->sendActions(UIControlEvent::touchDown);
      break;
    }
  }
  return hit;
}

void UIWindow::touchUp(CGPoint point) {
  auto view = touched_.lock();
  touched_.reset();
  auto* control = dynamic_cast<UIControl*>(view.get());
  if (!control) return;
  const bool inside = view->pointInside(view->convertFrom(point, this), nullptr);
  control->setHighlighted(false);
  control->sendActions(inside ? UIControlEvent::touchUpInside : UIControlEvent::touchUpOutside);
  if (inside) control->sendActions(UIControlEvent::primaryActionTriggered);
}

}  // namespace platform

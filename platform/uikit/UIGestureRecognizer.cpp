#include "platform/uikit/UIGestureRecognizer.h"

namespace platform {

UIGestureRecognizer::UIGestureRecognizer(Action action) {
  if (action) actions_.push_back(std::move(action));
}

void UIGestureRecognizer::addTarget(Action action) {
  if (action) actions_.push_back(std::move(action));
}

void UIGestureRecognizer::fire() {
  if (!enabled_) return;
  // A copy: an action may add targets.
  const auto actions = actions_;
  for (const auto& action : actions) action(*this);
}

}  // namespace platform

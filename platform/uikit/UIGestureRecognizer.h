#pragma once
// Gesture recognisers: attached to a view, they call their actions when the window delivers a
// matching gesture to that view or one of its subviews. Targets and actions are one callback.

#include <functional>
#include <memory>
#include <vector>

namespace platform {

class UIView;

class UIGestureRecognizer {
 public:
  using Action = std::function<void(UIGestureRecognizer&)>;
  explicit UIGestureRecognizer(Action action = nullptr);
  virtual ~UIGestureRecognizer() = default;

  void addTarget(Action action);
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool enabled) { enabled_ = enabled; }
  std::shared_ptr<UIView> view() const { return view_.lock(); }

  // Runs every action (the gesture was recognised).
  void fire();

 private:
  friend class UIView;
  std::vector<Action> actions_;
  std::weak_ptr<UIView> view_;
  bool enabled_ = true;
};

class UITapGestureRecognizer : public UIGestureRecognizer {
 public:
  using UIGestureRecognizer::UIGestureRecognizer;
  int numberOfTapsRequired = 1;
  int numberOfTouchesRequired = 1;
};

}  // namespace platform

#pragma once
// Controls: views with enabled, highlighted and selected states that send actions for touch
// events. The state setters are virtual so that subclasses can react (a button that shrinks while
// pressed). Buttons carry a title label and an image view.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/uikit/UIView.h"

namespace platform {

class UILabel;
class UIImageView;
class UIImage;

enum class UIControlEvent {
  touchDown,
  touchUpInside,
  touchUpOutside,
  valueChanged,
  primaryActionTriggered
};

class UIControl : public UIView {
 public:
  using UIView::UIView;

  bool isEnabled() const { return enabled_; }
  virtual void setEnabled(bool enabled);
  bool isHighlighted() const { return highlighted_; }
  virtual void setHighlighted(bool highlighted);
  bool isSelected() const { return selected_; }
  virtual void setSelected(bool selected);

  using Action = std::function<void(UIControl&)>;
  void addAction(UIControlEvent event, Action action);
  void sendActions(UIControlEvent event);

 private:
  bool enabled_ = true, highlighted_ = false, selected_ = false;
  std::vector<std::pair<UIControlEvent, Action>> actions_;
};

class UIButton : public UIControl {
 public:
  using UIControl::UIControl;

  void setTitle(std::string title);
  const std::string& title() const;
  void setTitleColor(UIColor color);
  void setImage(std::shared_ptr<UIImage> image);
  std::shared_ptr<UILabel> titleLabel() const { return titleLabel_; }
  std::shared_ptr<UIImageView> imageView() const { return imageView_; }
  UIEdgeInsets contentEdgeInsets{6, 12, 6, 12};

  CGSize intrinsicContentSize() override;
  // The title's, which is centred in the button.
  std::optional<TextBaselines> textBaselines() const override;
  void layoutSubviews() override;

 protected:
  void didCreate() override;

 private:
  std::shared_ptr<UILabel> titleLabel_;
  std::shared_ptr<UIImageView> imageView_;
};

}  // namespace platform

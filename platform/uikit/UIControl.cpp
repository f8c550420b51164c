#include "platform/uikit/UIControl.h"

#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"

namespace platform {

void UIControl::setEnabled(bool enabled) { enabled_ = enabled; }
void UIControl::setHighlighted(bool highlighted) { highlighted_ = highlighted; }
void UIControl::setSelected(bool selected) { selected_ = selected; }

void UIControl::addAction(UIControlEvent event, Action action) {
  if (action) actions_.emplace_back(event, std::move(action));
}

void UIControl::sendActions(UIControlEvent event) {
  const auto actions = actions_;  // an action may add actions
  for (const auto& [e, action] : actions) {
    if (e == event) action(*this);
  }
}

void UIButton::didCreate() {
  titleLabel_ = UIView::make<UILabel>();
  titleLabel_->setTextAlignment(NSTextAlignment::center);
  titleLabel_->setTextColor(UIColor{0, 0.478, 1, 1});
  imageView_ = UIView::make<UIImageView>();
  addSubview(imageView_);
  addSubview(titleLabel_);
}

void UIButton::setTitle(std::string title) {
  titleLabel_->setText(std::move(title));
  invalidateIntrinsicContentSize();
  setNeedsLayout();
}

const std::string& UIButton::title() const { return titleLabel_->text(); }

void UIButton::setTitleColor(UIColor color) { titleLabel_->setTextColor(color); }

void UIButton::setImage(std::shared_ptr<UIImage> image) {
  imageView_->setImage(std::move(image));
  invalidateIntrinsicContentSize();
  setNeedsLayout();
}

CGSize UIButton::intrinsicContentSize() {
  const CGSize text = titleLabel_->text().empty() ? CGSize{} : titleLabel_->intrinsicContentSize();
  const CGSize image = imageView_->image() ? imageView_->image()->size() : CGSize{};
  const auto& i = contentEdgeInsets;
  return {i.left + image.width + text.width + i.right,
          i.top + std::max(image.height, text.height) + i.bottom};
}

std::optional<UIView::TextBaselines> UIButton::textBaselines() const {
  return titleLabel_->textBaselines();
}

void UIButton::layoutSubviews() {
  // Image then title, centred together in the bounds.
  const CGRect b = bounds();
  const CGSize text = titleLabel_->text().empty() ? CGSize{} : titleLabel_->intrinsicContentSize();
  const CGSize image = imageView_->image() ? imageView_->image()->size() : CGSize{};
  const double width = std::min(image.width + text.width, b.width);
  double x = b.x + (b.width - width) / 2;
  imageView_->setFrame({x, b.y + (b.height - image.height) / 2, image.width, image.height});
  x += image.width;
  titleLabel_->setFrame(
      {x, b.y + (b.height - text.height) / 2, std::max(0.0, width - image.width), text.height});
}

}  // namespace platform

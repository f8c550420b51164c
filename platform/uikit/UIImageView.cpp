#include "platform/uikit/UIImageView.h"

namespace platform {
namespace {
ContentsGravity gravityFor(UIViewContentMode mode) {
  switch (mode) {
    case UIViewContentMode::scaleToFill:
    case UIViewContentMode::redraw:
      return ContentsGravity::resize;
    case UIViewContentMode::scaleAspectFit:
      return ContentsGravity::resizeAspect;
    case UIViewContentMode::scaleAspectFill:
      return ContentsGravity::resizeAspectFill;
    case UIViewContentMode::center:
      return ContentsGravity::center;
    case UIViewContentMode::top:
      return ContentsGravity::top;
    case UIViewContentMode::bottom:
      return ContentsGravity::bottom;
    case UIViewContentMode::left:
      return ContentsGravity::left;
    case UIViewContentMode::right:
      return ContentsGravity::right;
    case UIViewContentMode::topLeft:
      return ContentsGravity::topLeft;
    case UIViewContentMode::topRight:
      return ContentsGravity::topRight;
    case UIViewContentMode::bottomLeft:
      return ContentsGravity::bottomLeft;
    case UIViewContentMode::bottomRight:
      return ContentsGravity::bottomRight;
  }
  return ContentsGravity::resize;
}
}  // namespace

UIImageView::UIImageView(CGRect frame) : UIView(frame) {}

UIImageView::UIImageView(std::shared_ptr<UIImage> image, std::shared_ptr<UIImage> highlighted)
    : UIView(image ? CGRect{0, 0, image->size().width, image->size().height} : CGRect{}),
      image_(std::move(image)),
      highlightedImage_(std::move(highlighted)) {}

void UIImageView::didCreate() {
  setUserInteractionEnabled(false);
  updateContents();
}

void UIImageView::setImage(std::shared_ptr<UIImage> image) {
  if (image == image_) return;
  const CGSize old = image_ ? image_->size() : CGSize{-1, -1};
  image_ = std::move(image);
  updateContents();
  if ((image_ ? image_->size() : CGSize{-1, -1}) != old) invalidateIntrinsicContentSize();
}

void UIImageView::setHighlightedImage(std::shared_ptr<UIImage> image) {
  highlightedImage_ = std::move(image);
  updateContents();
}

void UIImageView::setHighlighted(bool highlighted) {
  highlighted_ = highlighted;
  updateContents();
}

void UIImageView::setContentMode(UIViewContentMode mode) {
  UIView::setContentMode(mode);
  layer()->setContentsGravity(gravityFor(mode));
}

void UIImageView::updateContents() {
  const auto& shown = highlighted_ && highlightedImage_ ? highlightedImage_ : image_;
  layer()->setContents(shown);
  layer()->setContentsGravity(gravityFor(contentMode()));
}

CGSize UIImageView::intrinsicContentSize() {
  if (!image_) return {UIViewNoIntrinsicMetric, UIViewNoIntrinsicMetric};
  return image_->size();
}

}  // namespace platform

#pragma once
// Image views: show a picture in their bounds as their content mode says (the layer's contents).
// The intrinsic size is the picture's size in points; without a picture there is none.

#include <memory>

#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIView.h"

namespace platform {

class UIImageView : public UIView {
 public:
  explicit UIImageView(CGRect frame = {});
  // Sized to the picture.
  explicit UIImageView(std::shared_ptr<UIImage> image,
                       std::shared_ptr<UIImage> highlightedImage = nullptr);

  const std::shared_ptr<UIImage>& image() const { return image_; }
  void setImage(std::shared_ptr<UIImage> image);
  const std::shared_ptr<UIImage>& highlightedImage() const { return highlightedImage_; }
  void setHighlightedImage(std::shared_ptr<UIImage> image);
  bool isHighlighted() const { return highlighted_; }
  void setHighlighted(bool highlighted);
  void setContentMode(UIViewContentMode mode) override;

  CGSize intrinsicContentSize() override;

 protected:
  void didCreate() override;

 private:
  void updateContents();
  std::shared_ptr<UIImage> image_, highlightedImage_;
  bool highlighted_ = false;
};

}  // namespace platform

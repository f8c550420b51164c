#pragma once
// Touch feedback views of the toolkit:
//   ResponsiveButton      shrinks to 95 % over 0.1 s while pressed and dims to 30 % while
//                         disabled; a quick tap always shows the whole press-in, then springs back
//   WellTappableImageView takes touches up to 40 points outside its bounds
// Main thread only.

#include <functional>

#include "platform/uikit/UIControl.h"
#include "platform/uikit/UIImageView.h"

namespace nivora {

class ResponsiveButton : public platform::UIButton {
 public:
  using UIButton::UIButton;

  // True while the press-in animation runs.
  bool animatingHighlight = false;

  // Animates the transform over 0.1 s to 0.95 (highlight) or the identity, then calls
  // `completion`.
  virtual void animate(bool highlight, std::function<void()> completion = nullptr);

  void setHighlighted(bool highlighted) override;
  void setEnabled(bool enabled) override;
};

class WellTappableImageView : public platform::UIImageView {
 public:
  using UIImageView::UIImageView;
  bool pointInside(platform::CGPoint point, const platform::UIEvent* event) const override;
};

}  // namespace nivora

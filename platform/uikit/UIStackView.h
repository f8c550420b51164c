#pragma once
// Stack views: arrange their arranged subviews in a row or a column, expressed as constraints the
// stack installs on itself (identifiers "UISV-..."), rebuilt whenever the arrangement, a setting
// or an arranged view's visibility changes. Hidden arranged views take no space: each keeps its
// place along the axis (where the view shown before it ends) with no length. The rebuild is
// deferred to the next use of the layout engine, so adding N views one by one builds the
// arrangement once, not N times.
//
// Along the axis: the first view starts at the stack's leading (top) edge, the last ends at its
// trailing (bottom) edge, and between them
//   fill               views follow each other `spacing` apart; content hugging and compression
//                      resistance decide which view grows or shrinks, and where they leave it
//                      open the order does: the first view left free takes the room to spare,
//                      the last gives way when there is too little
//   fillEqually        the same, all views as long as the first
//   fillProportionally the same, lengths in proportion to the views' intrinsic lengths
//   equalSpacing       gaps of at least `spacing`, all equal; views shrink by order, as in fill
//   equalCentering     centres equally far apart, gaps of at least `spacing`
// Across the axis (alignment): fill pins both edges; leading/top, trailing/bottom and center pin
// one edge or the centre and keep the view inside; the stack then hugs its largest view. In a
// row, firstBaseline and lastBaseline put every view's first (last) text baseline at the first
// view's (a view without text has its baseline at its bottom), as high up (low down) as the
// stack lets the row be; in a column they align like leading and trailing.

#include <memory>
#include <vector>

#include "platform/uikit/UIView.h"

namespace platform {

class UIStackView : public UIView {
 public:
  enum class Distribution { fill, fillEqually, fillProportionally, equalSpacing, equalCentering };
  enum class Alignment {
    fill,
    leading,
    top,
    firstBaseline,
    center,
    trailing,
    bottom,
    lastBaseline
  };

  explicit UIStackView(CGRect frame = {});
  // A stack of these views (they become subviews), the horizontal axis.
  explicit UIStackView(std::vector<std::shared_ptr<UIView>> arrangedSubviews);

  UILayoutConstraintAxis axis() const { return axis_; }
  void setAxis(UILayoutConstraintAxis axis);
  Distribution distribution() const { return distribution_; }
  void setDistribution(Distribution distribution);
  Alignment alignment() const { return alignment_; }
  void setAlignment(Alignment alignment);
  double spacing() const { return spacing_; }
  void setSpacing(double spacing);

  const std::vector<std::shared_ptr<UIView>>& arrangedSubviews() const { return arranged_; }
  // Adds the view to the arrangement (and as a subview if it is not one); its frame is no longer
  // translated into constraints.
  void addArrangedSubview(std::shared_ptr<UIView> view);
  void insertArrangedSubview(std::shared_ptr<UIView> view, size_t index);
  // Takes the view out of the arrangement; it stays a subview.
  void removeArrangedSubview(const std::shared_ptr<UIView>& view);

 protected:
  void didCreate() override;
  void willRemoveSubview(UIView& subview) override;
  void subviewHiddenChanged(UIView& subview) override;
  void updateDeferredConstraints() override;

 private:
  // Asks the engine for a rebuild before it next solves.
  void rebuild();

  UILayoutConstraintAxis axis_ = UILayoutConstraintAxis::horizontal;
  Distribution distribution_ = Distribution::fill;
  Alignment alignment_ = Alignment::fill;
  double spacing_ = 0;
  std::vector<std::shared_ptr<UIView>> arranged_;
  std::vector<std::shared_ptr<NSLayoutConstraint>> arrangement_;
  std::vector<std::shared_ptr<UILayoutGuide>> spacers_;
  bool created_ = false;
};

}  // namespace platform

#pragma once
// The toolkit's two preset stack views: a column and a row, made only with their distribution,
// spacing and alignment (never from a bare frame or an interface file).
//
//   auto column = platform::UIView::make<VerticalStackView>(
//       platform::UIStackView::Distribution::fill, 8, platform::UIStackView::Alignment::leading);

#include "platform/uikit/UIStackView.h"

namespace nivora {

template <platform::UILayoutConstraintAxis Axis>
class PresetStackView : public platform::UIStackView {
 public:
  PresetStackView(Distribution distribution, double spacing, Alignment alignment)
      : distribution_(distribution), spacing_(spacing), alignment_(alignment) {}

 protected:
  // A zero frame and the axis, then distribution, alignment and spacing, in that order.
  void didCreate() override {
    UIStackView::didCreate();
    setAxis(Axis);
    setDistribution(distribution_);
    setAlignment(alignment_);
    setSpacing(spacing_);
  }

 private:
  Distribution distribution_;
  double spacing_;
  Alignment alignment_;
};

class VerticalStackView : public PresetStackView<platform::UILayoutConstraintAxis::vertical> {
 public:
  using PresetStackView::PresetStackView;
};

class HorizontalStackView : public PresetStackView<platform::UILayoutConstraintAxis::horizontal> {
 public:
  using PresetStackView::PresetStackView;
};

}  // namespace nivora

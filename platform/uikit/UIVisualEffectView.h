#pragma once
// Visual effect views: a blur of whatever lies behind the view, in the platform's standard styles
// (the light one: a 20-point blur, saturation 1.8 and a 30 % white veil). Subviews go in the
// content view, drawn above the effect. Main thread only.

#include <memory>
#include <optional>

#include "platform/uikit/UIView.h"

namespace platform {

enum class UIBlurEffectStyle { extraLight, light, dark, regular, prominent };

struct UIBlurEffect {
  UIBlurEffectStyle style = UIBlurEffectStyle::light;
  // The blur, saturation and veil the style stands for.
  BackdropSettings settings() const;
  bool operator==(const UIBlurEffect&) const = default;
};

class UIVisualEffectView : public UIView {
 public:
  explicit UIVisualEffectView(std::optional<UIBlurEffect> effect = std::nullopt, CGRect frame = {});

  const std::optional<UIBlurEffect>& effect() const { return effect_; }
  // Replaces the backdrop with the style's settings (none: no effect at all).
  void setEffect(std::optional<UIBlurEffect> effect);
  std::shared_ptr<UIView> contentView() const { return contentView_; }

  void layoutSubviews() override;

 protected:
  void didCreate() override;

 private:
  std::optional<UIBlurEffect> effect_;
  std::shared_ptr<UIView> contentView_;
};

}  // namespace platform

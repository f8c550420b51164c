#pragma once
// The named colours of the orange gradient palette. A namespace, not a value: no instances.

#include "platform/ui/Color.h"

namespace nivora {

struct UIColorGradient {
  UIColorGradient() = delete;

  // "#F7B64D" at alpha 1. (The "raidial" spelling is the palette's published name.)
  static const platform::ui::ColorValue& raidialOrangePrimary();
  // "#D3774D" at alpha 1.
  static const platform::ui::ColorValue& radialOrangeSecondary();
  // Each is built on first use, exactly once even when first touched from several threads at
  // the same time, and the same object is returned for the life of the process.
};

}  // namespace nivora

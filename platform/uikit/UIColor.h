#pragma once
// A colour of the view toolkit: the view layer's colour value, red, green, blue and alpha, each
// 0...1, in the sRGB colour space. A default-made colour is opaque black; transparent black is
// ui::Color::clear().

#include "platform/ui/Color.h"

namespace platform {

using UIColor = ui::ColorValue;

}  // namespace platform

#pragma once
// Values a view tree inherits from its container and that modifiers change for a subtree: the
// widget family and colour scheme the host sets, the render instant self-updating elements are
// drawn at, and the text and paint defaults that text and shapes read.

#include <optional>
#include <string_view>

#include "platform/foundation/Date.h"
#include "platform/ui/Font.h"
#include "platform/ui/Paint.h"

namespace platform::ui {

// Every family the platform knows; the host places the programs' widgets only in the first two.
enum class WidgetFamily {
  systemSmall,
  systemMedium,
  systemLarge,
  systemExtraLarge,
  accessoryCircular,
  accessoryRectangular,
  accessoryInline,
};
std::string_view widgetFamilyName(WidgetFamily family);

enum class ColorScheme { light, dark };
enum class TextAlignment { leading, center, trailing };

struct Environment {
  WidgetFamily widgetFamily = WidgetFamily::systemMedium;
  ColorScheme colorScheme = ColorScheme::light;
  // The instant timer texts and progress elements show; the host sets it to the render time.
  Date now;

  Font font = Font::body();
  // Fill of texts and of shapes drawn without a paint; none: the scheme's primary colour
  // (black in light, white in dark).
  std::optional<Paint> foregroundStyle;
  std::optional<ColorValue> tint;
  std::optional<int> lineLimit;
  double minimumScaleFactor = 1;
  TextAlignment multilineTextAlignment = TextAlignment::leading;
  double tracking = 0;
  bool monospacedDigits = false;

  // The resolved default fill.
  Paint foreground() const;
};

}  // namespace platform::ui

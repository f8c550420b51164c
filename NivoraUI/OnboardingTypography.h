#pragma once
// The title style of onboarding screens: Roobert SemiBold, centred, lines drawn closer than the
// face's own height, at a size chosen by the phone's screen class.

#include <string_view>

#include "NivoraUI/ScreenClasses.h"
#include "platform/uikit/UILabel.h"

namespace nivora {

// A namespace, not a value: no instances.
struct OnboardingTypography {
  OnboardingTypography() = delete;

  static constexpr double lineHeightMultiple = 0.85;

  // titleFontSizeFor the device's screen classes (DeviceType), which are fixed on first read.
  static double titleFontSize();
  // 32 on a big phone; otherwise 23 on a phone of the 6's size or less; otherwise 29 (tablets
  // included).
  static double titleFontSizeFor(const DeviceTypeFlags& flags);

  // The text with exactly two attributes over its whole length: a paragraph style (line height
  // multiple 0.85, centred, hyphenation factor 0) and the "Roobert-SemiBold" face at
  // titleFontSize().
  static platform::NSAttributedString attributedTitle(std::string_view text);
};

}  // namespace nivora

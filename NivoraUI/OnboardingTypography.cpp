/*
 * Picks the onboarding title's size from the device's screen classes and builds the styled title
 * from it. attributedTitle asks titleFontSize, which passes the device's flags to
 * titleFontSizeFor, so the choice of size can be checked without a device.
 */
#include "NivoraUI/OnboardingTypography.h"

#include <string>
#include <utility>

#include "NivoraUI/FontsService.h"

namespace nivora {

double OnboardingTypography::titleFontSize() {
  return titleFontSizeFor({
      .IS_IPHONE_BROW = DeviceType::IS_IPHONE_BROW(),
      .IS_IPHONE_BIG = DeviceType::IS_IPHONE_BIG(),
      .IS_IPHONE_6_OR_LESS = DeviceType::IS_IPHONE_6_OR_LESS(),
  });
}

double OnboardingTypography::titleFontSizeFor(const DeviceTypeFlags& flags) {
  // Tested first, so big wins if both flags are set.
  if (flags.IS_IPHONE_BIG) return 32;
  if (flags.IS_IPHONE_6_OR_LESS) return 23;
  return 29;
}

platform::NSAttributedString OnboardingTypography::attributedTitle(std::string_view text) {
  platform::NSParagraphStyle paragraph;
  paragraph.lineHeightMultiple = lineHeightMultiple;
  paragraph.alignment = platform::NSTextAlignment::center;
  paragraph.hyphenationFactor = 0;
  platform::TextAttributes attributes;
  attributes.paragraphStyle = paragraph;
  attributes.font = FontsService::instance().roobertSemiBoldFont(titleFontSize());
  // Copies the characters, so the result doesn't depend on the caller's buffer.
  return platform::NSAttributedString(std::string(text), std::move(attributes));
}

}  // namespace nivora

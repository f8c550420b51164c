/*
 * Checks the title size for hand-made flags, then that the device's own flags lead to the same
 * rule, and last that a styled title holds one run with exactly the expected attributes.
 */
#include "NivoraUI/OnboardingTypography.h"

#include <gtest/gtest.h>

#include <string>

namespace nivora {
namespace {

using platform::NSAttributedString;
using platform::NSParagraphStyle;
using platform::NSTextAlignment;
using platform::TextAttributes;
using platform::UIFont;

// Flags not named in a case are false. The brow flag alone leaves the size at 29.
TEST(OnboardingTypographyTest, TitleSizePerScreenClass) {
  const struct {
    std::string what;
    DeviceTypeFlags flags;
    double size;
  } cases[] = {
      {"iphone-15, iphone-13-mini", {.IS_IPHONE_BROW = true}, 29},
      {"iphone-15-plus", {.IS_IPHONE_BROW = true, .IS_IPHONE_BIG = true}, 32},
      {"iphone-se", {.IS_IPHONE_6_OR_LESS = true}, 23},
      {"tablets", {}, 29},
      {"big wins over small", {.IS_IPHONE_BIG = true, .IS_IPHONE_6_OR_LESS = true}, 32},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(OnboardingTypography::titleFontSizeFor(c.flags), c.size);
  }
}

TEST(OnboardingTypographyTest, TitleSizeFollowsTheDevicesClasses) {
  // Filled by position, so the values must stay in the order in which the flags are declared.
  const DeviceTypeFlags current{DeviceType::IS_IPHONE_BROW(), DeviceType::IS_IPHONE_BIG(),
                                DeviceType::IS_IPHONE_6_OR_LESS()};
  EXPECT_EQ(OnboardingTypography::titleFontSize(), OnboardingTypography::titleFontSizeFor(current));
}

TEST(OnboardingTypographyTest, AttributedTitleCarriesExactlyStyleAndFontOverTheWholeText) {
  static_assert(OnboardingTypography::lineHeightMultiple == 0.85);
  NSParagraphStyle paragraph;
  paragraph.alignment = NSTextAlignment::center;
  paragraph.lineHeightMultiple = 0.85;
  paragraph.hyphenationFactor = 0;
  TextAttributes expected;
  expected.paragraphStyle = paragraph;
  expected.font = UIFont{"Roobert-SemiBold", OnboardingTypography::titleFontSize()};

  for (const std::string text :
       {"", "Welcome", "Your moon,\nyour rhythm", "Bienvenue à l’éclipse 🌙"}) {
    SCOPED_TRACE(text);
    const NSAttributedString title = OnboardingTypography::attributedTitle(text);
    EXPECT_EQ(title.string, text);
    // Empty text also has to give one run, with length 0, so the style isn't lost.
    ASSERT_EQ(title.runs.size(), 1u);
    EXPECT_EQ(title.runs[0].location, 0u);
    // Lengths are counted in bytes, not characters: the accented letters take two each and the
    // moon four.
    EXPECT_EQ(title.runs[0].length, text.size());
    // Whole-value equality: no colour, no kern, nothing beyond the two.
    EXPECT_EQ(title.runs[0].attributes, expected);
  }
}

}  // namespace
}  // namespace nivora

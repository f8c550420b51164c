#include "NivoraUI/Style/UIColorHex.h"

#include <gtest/gtest.h>

#include <string>

namespace nivora {
namespace {

using platform::ui::ColorValue;

constexpr ColorValue kTransparentBlack{0, 0, 0, 0};

ColorValue rgb(int red, int green, int blue, double alpha) {
  return {red / 255.0, green / 255.0, blue / 255.0, alpha};
}

TEST(UIColorHexTest, ReadsSixAndEightDigitTexts) {
  const struct {
    std::string hex;
    double alpha;
    ColorValue expected;
  } cases[] = {
      {"F7B64D", 0.4, rgb(247, 182, 77, 0.4)},
      {"#F7B64D", 0.4, rgb(247, 182, 77, 0.4)},
      {"#ffffff", 0.7, rgb(255, 255, 255, 0.7)},
      {"000000", 1, rgb(0, 0, 0, 1)},                // opaque black is not the failure colour
      {"80FF0000", 1, rgb(255, 0, 0, 128 / 255.0)},  // alpha first; the caller's is ignored
      {"#00abcdef", 1, rgb(0xab, 0xcd, 0xef, 0)},
      {"##1B1D21", 1, rgb(0x1b, 0x1d, 0x21, 1)},  // every "#" goes, not only a leading one
      {"1B#1D21", 1, rgb(0x1b, 0x1d, 0x21, 1)},
      {"1B1D21#", 1, rgb(0x1b, 0x1d, 0x21, 1)},
      {"0x1234", 0.5, rgb(0, 0x12, 0x34, 0.5)},   // prefix counts towards the length
      {"0X123456", 1, rgb(0x12, 0x34, 0x56, 0)},  // eight characters, six digits: alpha 0
      {"12ZZ56", 0.3, rgb(0, 0, 0x12, 0.3)},      // reading stops at the first non-digit
      {"0xZZZZ", 0.3, rgb(0, 0, 0, 0.3)},         // the "0" before a bare "x" is a digit
      {"F\u0301FFFFF", 1, rgb(0, 0, 0xf, 1)},     // an accented digit is one character
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hex);
    EXPECT_EQ(UIColorFromHex(c.hex, c.alpha), c.expected);
  }
}

TEST(UIColorHexTest, TrimsUnicodeWhiteSpaceAndLineBreaks) {
  const std::string cases[] = {
      " #ffffff\n",
      "\t\r\n#ffffff \r\n",
      "\u00a0#ffffff\u3000",  // no-break and ideographic spaces
      "\u2028ffffff\u0085",   // line separator, next line
      "\u2003\u202fffffff\u2029",
  };
  for (const auto& hex : cases) {
    SCOPED_TRACE(hex);
    EXPECT_EQ(UIColorFromHex(hex, 0.25), rgb(255, 255, 255, 0.25));
  }
}

TEST(UIColorHexTest, UnreadableTextsGiveTransparentBlack) {
  const std::string cases[] = {
      "",
      "#",
      "#FFF",
      "FF FFFF",    // seven characters: inner space is not trimmed
      "FFFFFFF",    // seven digits
      "FFFFFFFFF",  // nine digits
      "FFFFFFFFFFFFFFFFFFFF",
      "ZZZZZZ",
      "GGGGGGGG",
      " #FFFFF",      // "#" removed after trimming leaves a leading space to read
      "\u200bFFFFF",  // zero-width space is not white space and is no digit
      "FF\u00a0FFFF",
      "\uff26\uff26\uff26\uff26\uff26\uff26",  // full-width letters are no hexadecimal digits
      "🇫🇷FFFFF",
      "\xff\xfe\xfd\xfc\xfb\xfa",  // ill-formed UTF-8
      std::string("\0FFFFF", 6),
  };
  for (const auto& hex : cases) {
    SCOPED_TRACE(::testing::PrintToString(hex));
    EXPECT_EQ(UIColorFromHex(hex, 1), kTransparentBlack);
  }
}

}  // namespace
}  // namespace nivora

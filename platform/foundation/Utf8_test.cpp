#include "platform/foundation/Utf8.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(Utf8, AcceptsOnlyStrictUtf8) {
  const std::pair<std::string, bool> cases[] = {
      {"", true},
      {"plain ASCII", true},
      {"\xC3\xA9t\xC3\xA9 \xE6\x9C\x88 \xF0\x9F\x8C\x95", true},
      {"\xF4\x8F\xBF\xBF", true},   // U+10FFFF
      {"\xC0\xAF", false},          // overlong '/'
      {"\xE0\x80\xAF", false},      // overlong, three bytes
      {"\xED\xA0\x80", false},      // a surrogate
      {"\xF4\x90\x80\x80", false},  // above U+10FFFF
      {"\xE2\x82", false},          // truncated at the end
      {"\xE2\x82x", false},         // truncated before ASCII
      {"\x80", false},              // a lone continuation byte
      {"\xFF", false},
      {"\xC1\xBF", false},          // overlong, lead byte C1
      {"\xF0\x8F\xBF\xBF", false},  // overlong, four bytes
      {"\xED\xBF\xBF", false},      // the last surrogate
      {"\xED\x9F\xBF", true},       // U+D7FF, just below the surrogates
      {"\xF5\x80\x80\x80", false},  // a lead byte above F4
      {"\xEF\xBF\xBE", true},       // the noncharacter U+FFFE is well-formed
      {"\xEF\xB7\x90", true},       // the noncharacter U+FDD0
      {std::string("a\0b", 3), true},
  };
  for (const auto& [bytes, valid] : cases) {
    SCOPED_TRACE(testing::PrintToString(bytes));
    EXPECT_EQ(isValidUtf8(bytes), valid);
  }
}

TEST(Utf8, EncodesCodePointsAndReplacesImpossibleOnes) {
  std::string out;
  for (uint32_t cp : {0x41u, 0xE9u, 0x6708u, 0x1F315u, 0xD800u, 0x110000u}) appendUtf8(out, cp);
  EXPECT_EQ(out, "A\xC3\xA9\xE6\x9C\x88\xF0\x9F\x8C\x95\xEF\xBF\xBD\xEF\xBF\xBD");
  EXPECT_TRUE(isValidUtf8(out));
}

TEST(Utf8, MeasuresOneSequenceAtAnOffset) {
  const std::string text = "a\xC3\xA9\xE6\x9C\x88\xF0\x9F\x8C\x95\xED\xA0\x80\xE2\x82";
  const std::pair<size_t, size_t> cases[] = {{0, 1},
                                             {1, 2},
                                             {2, 0},
                                             {3, 3},
                                             {6, 4},
                                             {10, 0} /* surrogate */,
                                             {13, 0} /* truncated */,
                                             {15, 0} /* past the end */,
                                             {100, 0}};
  for (const auto& [at, length] : cases) {
    SCOPED_TRACE(at);
    EXPECT_EQ(utf8SequenceLength(text, at), length);
  }
}

TEST(Utf8, ConvertsUtf16InEitherByteOrder) {
  // "A", U+00E9, U+1F315 as a surrogate pair, then an unpaired high and low surrogate.
  const std::string little("A\0\xE9\0\x3C\xD8\x15\xDF\x00\xD8\x20\0\x00\xDC", 14);
  std::string big;
  for (size_t i = 0; i < little.size(); i += 2) big += {little[i + 1], little[i]};
  const std::string expected = "A\xC3\xA9\xF0\x9F\x8C\x95\xEF\xBF\xBD \xEF\xBF\xBD";
  EXPECT_EQ(utf16ToUtf8(little, false), expected);
  EXPECT_EQ(utf16ToUtf8(big, true), expected);
  EXPECT_EQ(utf16ToUtf8("", false), "");
  EXPECT_EQ(utf16ToUtf8(std::string("\x3C\xD8", 2), false), "\xEF\xBF\xBD");  // a lead at the end
  EXPECT_EQ(utf16ToUtf8("abc", false), std::nullopt);
}

}  // namespace
}  // namespace platform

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

}  // namespace
}  // namespace platform

#include "platform/foundation/Base64.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(Base64, EncodesWithPaddingAsRfc4648) {
  // The test vectors of RFC 4648, then bytes that use the last characters of the alphabet.
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {std::string("\0\0\0", 3), "AAAA"},
      {"\xFB\xFF\xBF", "+/+/"},
      {std::string("\x89PNG\x00\xFF", 6), "iVBORwD/"},
  };
  for (const auto& [bytes, text] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(base64Encoded(bytes), text);
  }
}

TEST(Base64, EncodesInputLongerThanOneSliceWithoutBreaks) {
  // 3 MiB + 2 bytes: a whole slice, then a padded remainder; no line breaks anywhere.
  const std::string bytes(3 * 1024 * 1024 + 2, '\xFF');
  const std::string text = base64Encoded(bytes);
  ASSERT_EQ(text.size(), (bytes.size() + 2) / 3 * 4);
  EXPECT_EQ(text.find_first_not_of('/'), text.size() - 2);
  EXPECT_EQ(text.substr(text.size() - 4), "//8=");
}

}  // namespace
}  // namespace platform

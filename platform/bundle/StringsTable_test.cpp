#include "platform/bundle/StringsTable.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(StringsTable, ReadsTheUsualFormat) {
  const char* text =
      "\xEF\xBB\xBF/* Gallery */\n"
      "\"calendar_widget_title\" = \"Moon Calendar\";\n"
      "// a line comment\n"
      "\"quote\" = \"say \\\"hi\\\"\\n\\\\ done\";\n"
      "\"unicode\"=\"\\U00e9t\\u00E9 \\Ud83c\\udf15\"; /* trailing */\n"
      "bare_key = bare.value;\n"
      "\"same\";\n"
      "\"dup\" = \"first\"; \"dup\" = \"second\";\n"
      "\"octal\" = \"\\101\";\n"
      "\"multi\nline\" = \"ok\";\n";
  auto table = StringsTable::parse(text);
  ASSERT_TRUE(table.ok()) << table.error();
  const std::pair<const char*, const char*> expected[] = {
      {"calendar_widget_title", "Moon Calendar"},
      {"quote", "say \"hi\"\n\\ done"},
      {"unicode", "\xC3\xA9t\xC3\xA9 \xF0\x9F\x8C\x95"},
      {"bare_key", "bare.value"},
      {"same", "same"},
      {"dup", "second"},
      {"octal", "A"},
      {"multi\nline", "ok"},
  };
  for (const auto& [key, value] : expected) {
    SCOPED_TRACE(key);
    EXPECT_EQ(table->lookup(key), value);
  }
  EXPECT_EQ(table->size(), std::size(expected));
  EXPECT_EQ(table->lookup("missing"), std::nullopt);
}

std::string utf16(std::u16string_view text, bool bigEndian) {
  std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  for (char16_t unit : text) {
    const char high = static_cast<char>(unit >> 8);
    const char low = static_cast<char>(unit & 0xFF);
    out += bigEndian ? high : low;
    out += bigEndian ? low : high;
  }
  return out;
}

TEST(StringsTable, ReadsUtf16WithByteOrderMark) {
  for (bool bigEndian : {false, true}) {
    SCOPED_TRACE(bigEndian ? "big endian" : "little endian");
    auto table = StringsTable::parse(utf16(u"\"k\" = \"\u00e9\U0001F315\";", bigEndian));
    ASSERT_TRUE(table.ok()) << table.error();
    EXPECT_EQ(table->lookup("k"), "\xC3\xA9\xF0\x9F\x8C\x95");
  }
}

// A malformed table is rejected whole, with the line of the first fault.
TEST(StringsTable, RejectsMalformedTablesWhole) {
  struct Case {
    std::string text;
    std::string errorPart;
  } cases[] = {
      {"\"a\" = \"1\";\n\"b\" = \"2\"\n\"c\" = \"3\";", "line 3: expected ';'"},
      {"\"a\" \"1\";", "line 1: expected '='"},
      {"\"a\" = \"unterminated;\n", "unterminated string"},
      {"\"a\" = ;", "expected a value"},
      {"= \"a\";", "expected a key"},
      {"/* never closed", "unterminated comment"},
      {"\"a\" = \"\\U12\";", "bad \\U escape"},
      {"\"a\" = \"\xff\";", "not UTF-8"},
      {"\"a\" = \"\xC0\xAF\";", "not UTF-8"},
      {"\"a\" = \"\xE2\x82\";", "not UTF-8"},
      {std::string("\xFF\xFE\x22", 3), "odd-length UTF-16"},
      {"\"a\" = \"1\"", "expected ';'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto table = StringsTable::parse(c.text);
    ASSERT_FALSE(table.ok());
    EXPECT_NE(table.error().find(c.errorPart), std::string::npos) << table.error();
  }
  auto empty = StringsTable::parse("  /* only a comment */ \n");
  ASSERT_TRUE(empty.ok());
  EXPECT_EQ(empty->size(), 0u);
}

}  // namespace
}  // namespace platform

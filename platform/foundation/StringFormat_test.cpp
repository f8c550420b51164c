#include "platform/foundation/StringFormat.h"

#include <gtest/gtest.h>

#include <vector>

namespace platform {
namespace {

struct FormatCase {
  const char* format;
  std::vector<FormatArgument> arguments;
  const char* expected;
};

TEST(StringFormat, FormatsTheSupportedSpecifiers) {
  const FormatCase cases[] = {
      {"till %@", {std::string("August 30")}, "till August 30"},
      {"%d days left", {int64_t{3}}, "3 days left"},
      {"%i/%ld/%lld", {int64_t{1}, int64_t{-2}, int64_t{3}}, "1/-2/3"},
      {"%u", {int64_t{42}}, "42"},
      {"%f", {0.25}, "0.250000"},
      {"%.1f%%", {99.95}, "100.0%"},
      {"%05.2f|%-6d|%+d|%03d",
       {3.14159, int64_t{7}, int64_t{5}, int64_t{-4}},
       "03.14|7     |+5|-04"},
      {"%2$@ in %1$@", {std::string("Saturn"), std::string("Pisces")}, "Pisces in Saturn"},
      {"%@ and %1$@", {std::string("a")}, "a and a"},
      {"%@ = %@", {int64_t{12}, 0.5}, "12 = 0.5"},
      {"%f", {int64_t{2}}, "2.000000"},
      {"no specifiers", {}, "no specifiers"},
      {"100%%", {}, "100%"},
      {"%lld", {int64_t{INT64_MIN}}, "-9223372036854775808"},
      {"Прошло %d дн.", {int64_t{5}}, "Прошло 5 дн."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    EXPECT_EQ(formatString(c.format, c.arguments), c.expected);
  }
}

// Tables are outside input: a format that asks for more or other arguments than it gets must
// neither crash nor show another argument; the unserved specifier stays visible.
TEST(StringFormat, MismatchedFormatsNeverReadPastTheArguments) {
  const FormatCase cases[] = {
      {"%@ retrograde in %@", {std::string("Saturn")}, "Saturn retrograde in %@"},
      {"%d days", {}, "%d days"},
      {"%d days", {std::string("two")}, "%d days"},
      {"%d days", {2.5}, "%d days"},
      {"%5$@", {std::string("a")}, "%5$@"},
      {"%0$@", {std::string("a")}, "%0$@"},
      {"%s %n %x %p", {std::string("a"), int64_t{1}}, "%s %n %x %p"},
      {"trailing %", {}, "trailing %"},
      {"%99999999999d", {int64_t{1}}, "%99999999999d"},
      {"%.99999999f", {1.0}, "%.99999999f"},
      {"%l", {int64_t{1}}, "%l"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    EXPECT_EQ(formatString(c.format, c.arguments), c.expected);
  }
}

TEST(StringFormat, LargeButBoundedWidthIsHonoured) {
  EXPECT_EQ(formatString("%1000d", {int64_t{1}}).size(), 1000u);
  EXPECT_EQ(formatString("%.1000f", {1.0}).size(), 1002u);
}

}  // namespace
}  // namespace platform

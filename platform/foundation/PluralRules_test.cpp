#include "platform/foundation/PluralRules.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(PluralCategory, FollowsTheLanguagesRules) {
  const struct {
    const char* locale;
    int64_t number;
    const char* category;
  } cases[] = {
      {"en", 1, "one"},
      {"en", 0, "other"},
      {"en", 2, "other"},
      {"en", 21, "other"},
      {"ru", 1, "one"},
      {"ru", 21, "one"},
      {"ru", 101, "one"},
      {"ru", 11, "many"},
      {"ru", 2, "few"},
      {"ru", 4, "few"},
      {"ru", 22, "few"},
      {"ru", 12, "many"},
      {"ru", 5, "many"},
      {"ru", 0, "many"},
      {"ru", 30, "many"},
      {"ru", 111, "many"},
      {"fr-CA", 0, "one"},
      {"fr-CA", 1, "one"},
      {"fr-CA", 2, "other"},
      {"it", 1, "one"},
      {"it", 8, "other"},
      {"pt-PT", 0, "other"},
      {"pt-PT", 1, "one"},
      {"es", 1, "one"},
      {"ko", 1, "other"},
      {"zh-Hant", 1, "other"},
      // No locale data or no locale at all: a single category.
      {"", 1, "other"},
      {"zht", 1, "other"},
      {"@@@", 1, "other"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.locale) + " " + std::to_string(c.number));
    EXPECT_EQ(pluralCategory(c.number, Locale(c.locale)), c.category);
  }
  // Beyond 32 bits.
  EXPECT_EQ(pluralCategory(int64_t{33333333333331}, Locale("ru")), "one");
  EXPECT_EQ(pluralCategory(int64_t{33333333333333}, Locale("ru")), "few");
  EXPECT_EQ(pluralCategory(int64_t{33333333333335}, Locale("ru")), "many");
}

}  // namespace
}  // namespace platform

#include "platform/foundation/Locale.h"

#include <gtest/gtest.h>

#include "platform/foundation/Device.h"

namespace platform {
namespace {

TEST(LocaleTest, LanguageCodeOfTheIdentifier) {
  struct Case {
    const char* identifier;
    const char* expected;  // nullptr: none
  };
  const Case cases[] = {
      {"en_GB", "en"},       {"zh-Hans", "zh"},     {"fr-CA", "fr"},       {"en-EN", "en"},
      {"en_US_POSIX", "en"}, {"zh_Hant_TW", "zh"},  {"pt-PT", "pt"},       {"ko", "ko"},
      {"FR", "fr"},          {"sr_RS@latin", "sr"}, {"de_DE.UTF-8", "de"}, {"", nullptr},
      {"_US", nullptr},      {"-US", nullptr},      {"und", nullptr},      {"und_US", nullptr},
      {"root", nullptr},     {"x", nullptr},        {"123", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.identifier);
    EXPECT_EQ(Locale(c.identifier).languageCode().value_or("none"),
              c.expected ? c.expected : "none");
  }
}

TEST(LocaleTest, KeepsAnyIdentifierUnchanged) {
  const std::string garbage(300, '\xff');
  const Locale locale(garbage);
  EXPECT_EQ(locale.identifier(), garbage);
  EXPECT_FALSE(locale.languageCode());
}

TEST(LocaleTest, CurrentIsTheDeviceLocale) {
  Device::Override device(Date{0}, "UTC", "ko_KR");
  EXPECT_EQ(Locale::current().identifier(), "ko_KR");
  EXPECT_EQ(Locale::current().languageCode(), "ko");
}

}  // namespace
}  // namespace platform

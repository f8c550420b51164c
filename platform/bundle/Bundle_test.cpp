#include "platform/bundle/Bundle.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/foundation/Device.h"
#include "platform/foundation/TemporaryDirectory.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

class BundleTest : public ::testing::Test {
 protected:
  void write(const std::string& relative, const std::string& text) {
    const fs::path file = dir_.path() / relative;
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
  }
  void SetUp() override {
    for (const char* lang : {"en", "fr-CA", "zh-Hans", "zh-Hant", "pt-PT", "de"})
      write(std::string(lang) + ".lproj/Localizable.strings",
            std::string("\"hello\" = \"hello in ") + lang + "\";");
    write("ko.lproj/Localizable.strings", "\"hello\" = \"broken\"\n\"next\" = \"x\";");
    write("notes.txt", "not a language folder");
  }
  Bundle bundle() const { return Bundle(dir_.path()); }

  ScopedTemporaryDirectory dir_;
};

TEST_F(BundleTest, FindsLanguageFoldersByPlainName) {
  EXPECT_EQ(bundle().localizations(),
            (std::vector<std::string>{"de", "en", "fr-CA", "ko", "pt-PT", "zh-Hans", "zh-Hant"}));
  auto fr = bundle().localizationBundle("fr-CA");
  ASSERT_TRUE(fr.has_value());
  EXPECT_EQ(fr->localizedString("hello"), "hello in fr-CA");
  for (const char* name : {"ja", "", ".", "..", "../en", "fr-CA/..", "en\n"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(bundle().localizationBundle(name).has_value());
  }
}

TEST_F(BundleTest, MissingKeysAndUnreadableTablesShowTheKeyOrTheGivenValue) {
  auto en = bundle().localizationBundle("en");
  ASSERT_TRUE(en.has_value());
  EXPECT_EQ(en->localizedString("absent_key"), "absent_key");
  EXPECT_EQ(en->localizedString("absent_key", "fallback"), "fallback");
  EXPECT_EQ(en->localizedString("hello", "fallback"), "hello in en");
  EXPECT_EQ(en->localizedString("hello", "", "NoSuchTable"), "hello");
  EXPECT_EQ(en->localizedString("hello", "", "../en.lproj/Localizable"), "hello");

  auto ko = bundle().localizationBundle("ko");
  ASSERT_TRUE(ko.has_value());
  EXPECT_FALSE(ko->stringTable().ok());
  EXPECT_EQ(ko->localizedString("next"), "next");
}

TEST_F(BundleTest, TableThatCouldNotBeReadIsReadOnceItIsThere) {
  auto en = bundle().localizationBundle("en");
  ASSERT_TRUE(en.has_value());
  EXPECT_EQ(en->localizedString("late", "", "Late"), "late");
  EXPECT_FALSE(en->stringTable("Late").ok());
  write("en.lproj/Late.strings", "\"late\" = \"arrived\";");
  EXPECT_EQ(en->localizedString("late", "", "Late"), "arrived");
  EXPECT_EQ(en->stringTable("Late")->lookup("late"), "arrived");
}

TEST_F(BundleTest, PreferredLocalizationFollowsTheDeviceLocale) {
  const std::pair<const char*, const char*> cases[] = {
      {"fr_CA", "fr-CA"},
      {"fr_FR", "fr-CA"},
      {"de_AT", "de"},
      {"zh_TW", "zh-Hant"},
      {"zh_HK", "zh-Hant"},
      {"zh_CN", "zh-Hans"},
      {"zh-Hant", "zh-Hant"},
      {"zh", "zh-Hans"},
      {"pt_BR", "pt-PT"},
      {"ja_JP", "en"},
      {"en_US_POSIX", "en"},
      {"", "en"},
      // Any case and POSIX suffixes read as the canonical parts.
      {"FR-ca", "fr-CA"},
      {"zh-hant", "zh-Hant"},
      {"zh_TW.UTF-8", "zh-Hant"},
      {"fr_CA@euro", "fr-CA"},
      {"-CA", "en"},
      {"und_TW", "en"},
  };
  for (const auto& [locale, folder] : cases) {
    SCOPED_TRACE(locale);
    EXPECT_EQ(bundle().preferredLocalization(locale), folder);
  }
  Device::Override device(Date{0}, "UTC", "zh_TW");
  EXPECT_EQ(bundle().localizedString("hello"), "hello in zh-Hant");
}

TEST(BundleLocation, ResourcesComeFromTheEnvironmentOrBesideTheProgram) {
  // The test runner sets NIVORA_RESOURCES to the packaged resources of the build.
  const Bundle main = Bundle::main();
  EXPECT_TRUE(main.localizationBundle("en").has_value()) << main.path();
  EXPECT_EQ(main.localizations().size(), 10u);
}

}  // namespace
}  // namespace platform

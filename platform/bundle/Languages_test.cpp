#include "platform/bundle/Languages.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/bundle/Bundle.h"

namespace platform {
namespace {

// Every language of the table has its folder among the packaged resources, and every packaged
// folder is some language's: a folder added or renamed without the table (or the reverse) fails.
TEST(PackagedLanguagesTest, AreTheLanguageFoldersOfTheResources) {
  std::set<std::string> folders;
  for (const PackagedLanguage& language : packagedLanguages()) {
    SCOPED_TRACE(std::string(language.code));
    EXPECT_TRUE(folders.insert(std::string(language.folder)).second);
    EXPECT_TRUE(Bundle::main().localizationBundle(language.folder).has_value());
  }
  const std::vector<std::string> packaged = Bundle::main().localizations();
  EXPECT_EQ(std::set<std::string>(packaged.begin(), packaged.end()), folders);
}

TEST(PackagedLanguagesTest, ACodeIsMatchedExactlyElseEnglish) {
  const struct {
    std::string_view code;
    std::string_view folder;
  } cases[] = {{"zht", "zh-Hant"}, {"zh", "zh-Hans"}, {"fr", "fr-CA"},
               {"pt", "pt-PT"},    {"en", "en"},      {"FR", "en"},
               {"zh-Hant", "en"},  {"", "en"},        {"ja", "en"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.code));
    EXPECT_EQ(packagedLanguage(c.code).folder, c.folder);
  }
  std::set<std::string_view> codes;
  for (const PackagedLanguage& language : packagedLanguages()) {
    EXPECT_TRUE(codes.insert(language.code).second);
    EXPECT_EQ(&packagedLanguage(language.code), &language);
  }
}

}  // namespace
}  // namespace platform

/*
 * Checks which language code is chosen, how codes map to folders, and which text a lookup returns.
 * The store tests write through the test store's helpers under a pinned device locale and read the
 * codes back. The lookup tests use the packaged tables, except for one that writes small tables of
 * its own and points the resources there. The last test walks the packaged tables themselves to
 * keep their number entries consistent.
 */
#include "NivoraWidgetExtension/Localization.h"

#include <gtest/gtest.h>

#include <fstream>

#include "NivoraWidgetExtension/TestStore.h"
#include "platform/bundle/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/ScopedEnvironment.h"
#include "platform/foundation/TemporaryDirectory.h"

namespace nivora {
namespace {

using platform::Date;
using platform::Device;

class LocalizationTest : public testing::TestStore {};

TEST(StringsFolderName, MapsExactCodesAndSendsEverythingElseToEnglish) {
  // Matching is exact, so "FR", " fr" and "fr-FR" all miss "fr". "zh-Hant" is a folder's name and
  // not a code: Traditional Chinese is reached through "zht", and the folder name itself falls to
  // English.
  const std::pair<const char*, const char*> cases[] = {
      {"fr", "fr-CA"},   {"de", "de"},      {"es", "es"},       {"it", "it"},    {"ru", "ru"},
      {"ko", "ko"},      {"zh", "zh-Hans"}, {"zht", "zh-Hant"}, {"pt", "pt-PT"}, {"en", "en"},
      {"en-GB", "en"},   {"fr-FR", "en"},   {"FR", "en"},       {"", "en"},      {"ja", "en"},
      {"zh-Hant", "en"}, {" fr", "en"},
  };
  for (const auto& [code, folder] : cases) {
    SCOPED_TRACE(code);
    EXPECT_EQ(stringsFolderName(code), folder);
  }
}

TEST_F(LocalizationTest, SavedLanguageIsTheStoredTextElseTheDeviceLanguage) {
  Device::Override device(Date{0}, "UTC", "ko_KR");
  EXPECT_EQ(deviceLanguageCode(), "ko");
  EXPECT_EQ(savedLanguageCode(), "ko");  // nothing saved yet: the device

  // A stored integer is not converted to "7"; it counts as nothing saved, and the device language
  // is used.
  put(SharedStoreKey::WidgetSavedLocaleKey, int64_t{7});  // not a text
  EXPECT_EQ(savedLanguageCode(), "ko");

  // Even "FR" and the empty text come back as stored. Sorting out unknown codes is left to
  // stringsFolderName, which would send each of these but "fr" to English.
  for (const char* saved : {"fr", "FR", "en-GB", "", " zh "}) {
    SCOPED_TRACE(saved);
    put(SharedStoreKey::WidgetSavedLocaleKey, saved);
    EXPECT_EQ(savedLanguageCode(), saved);  // unchanged, no trimming or validation
  }
}

TEST_F(LocalizationTest, DamagedSuiteFallsBackToTheDeviceLanguageAndStaysUntouched) {
  Device::Override device(Date{0}, "UTC", "de_DE");
  // The damaged file is put in the shared store's folder before anything opens the store, so the
  // first read meets it.
  const auto folder = root_.path() / WidgetAppGroup();
  std::filesystem::create_directories(folder);
  const std::string garbage = "this is not a database, but the app's file";
  std::ofstream(folder / "defaults.sqlite", std::ios::binary) << garbage;

  EXPECT_EQ(savedLanguageCode(), "de");
  // Reads the file back byte for byte: falling back must not replace or repair a file that the app
  // also uses.
  std::ifstream in(folder / "defaults.sqlite", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), garbage);
}

TEST_F(LocalizationTest, StandardSavedLanguageSkipsEmptyTexts) {
  Device::Override device(Date{0}, "UTC", "it_IT");
  EXPECT_EQ(standardSavedLanguageCode(), "it");
  // This is where the two stores differ: an empty text counts as nothing saved here, while the
  // shared store's is returned unchanged.
  putStandard(kSavedLocaleKey, "");
  EXPECT_EQ(standardSavedLanguageCode(), "it");
  putStandard(kSavedLocaleKey, "es");
  EXPECT_EQ(standardSavedLanguageCode(), "es");
  // The app-group value is not the standard store's.
  put(SharedStoreKey::WidgetSavedLocaleKey, "ru");
  EXPECT_EQ(standardSavedLanguageCode(), "es");
}

TEST_F(LocalizationTest, DeviceWithoutLanguage) {
  // A locale with a region but no language. The two functions end in different defaults, "en-EN"
  // and "en"; the first is not an exact code, but as an unknown one it still leads to the English
  // folder.
  Device::Override device(Date{0}, "UTC", "_US");
  EXPECT_EQ(deviceLanguageCode(), std::nullopt);
  EXPECT_EQ(standardSavedLanguageCode(), "en-EN");
  EXPECT_EQ(savedLanguageCode(), "en");
  put(SharedStoreKey::WidgetSavedLocaleKey, "ko");  // a saved choice still holds
  EXPECT_EQ(savedLanguageCode(), "ko");
}

// Every packaged folder carries every key the home-screen widgets look up, translated.
TEST(Localized, EveryFolderHasEveryWidgetKey) {
  // A key that a widget starts to look up belongs in this list, or a folder lacking it would go
  // unnoticed by this test.
  const char* keys[] = {"calendar_widget_title",
                        "calendar_widget_message",
                        "affirmation_widget_title",
                        "affirmation_widget_message",
                        "transits_widget_title",
                        "transits_widget_message",
                        "astro_objects_palent_sun",
                        "astro_objects_palent_moon",
                        "astro_objects_palent_mars",
                        "astro_objects_palent_mercury",
                        "astro_objects_palent_jupiter",
                        "astro_objects_palent_venus",
                        "astro_objects_palent_saturn",
                        "moon_in",
                        "widget_affirmation_stub_text",
                        "transits_widget_till",
                        "transits_remaining_day",
                        "transits_remaining_days",
                        "transits_remaining_months",
                        "transits_widget_stub_title",
                        "transits_widget_subtitle_retrograde",
                        "zodiacs_pisces"};
  for (const char* code : {"en", "fr", "de", "es", "it", "ru", "ko", "zh", "zht", "pt"}) {
    SCOPED_TRACE(code);
    for (const char* key : keys) {
      SCOPED_TRACE(key);
      const std::string text = localized(key, code);
      // A failed lookup returns the key, so a text equal to its key means that the folder has no
      // entry for it.
      EXPECT_NE(text, key);
      EXPECT_FALSE(text.empty());
      // One title stands in for the question whether a folder is translated at all. The other keys
      // are not compared with English, so a word that is the same in both languages passes.
      if (std::string(code) != "en" && std::string(key) == "transits_widget_title") {
        EXPECT_NE(text, localized(key, "en"));
      }
    }
  }
}

TEST(Localized, LooksUpTheFolderOfTheCode) {
  EXPECT_EQ(localized("calendar_widget_title", "en"), "Moon Calendar");
  // "ja" has no folder and "FR" differs in case, so both read the English table.
  EXPECT_EQ(localized("calendar_widget_title", "ja"), "Moon Calendar");
  EXPECT_EQ(localized("calendar_widget_title", "FR"), "Moon Calendar");
  // The expected text is taken from the "fr-CA" folder and not written out, so a reworded
  // translation does not break the test.
  EXPECT_EQ(localized("calendar_widget_title", "fr"),
            platform::Bundle::main().localizationBundle("fr-CA")->localizedString(
                "calendar_widget_title"));
  EXPECT_EQ(localized("no_such_key", "fr"), "no_such_key");
}

TEST(LocalizedForNumber, TakesTheNumbersEntryElseItsCategorysElseTheKeys) {
  // Declared before the environment override, so it is destroyed after it: the resources path does
  // not point at a deleted folder while the override is in force.
  platform::ScopedTemporaryDirectory resources("resources");
  std::filesystem::create_directories(resources.path() / "it.lproj");
  std::filesystem::create_directories(resources.path() / "en.lproj");
  std::filesystem::create_directories(resources.path() / "ru.lproj");
  std::ofstream(resources.path() / "it.lproj" / "Localizable.strings")
      << "\"left\" = \"Mancano %d mesi\";\n\"left.1\" = \"Manca %d mese\";\n"
         "\"left.-1\" = \"scaduto\";\n\"only.8\" = \"all’8\";\n";
  std::ofstream(resources.path() / "en.lproj" / "Localizable.strings")
      << "\"left\" = \"%d mo. left\";\n";
  std::ofstream(resources.path() / "ru.lproj" / "Localizable.strings")
      << "\"left\" = \"Осталось %d месяцев\";\n\"left.one\" = \"Остался %d месяц\";\n"
         "\"left.few\" = \"Осталось %d месяца\";\n\"left.22\" = \"22\";\n";
  // Must be set before the first lookup below, since the main bundle's folders are found through
  // it.
  const platform::ScopedEnvironment env("NIVORA_RESOURCES", resources.path().c_str());
  // The expected texts still hold "%d": the lookup picks a pattern and leaves filling in the
  // number to its caller. In Russian 21 counts as "one" and 3 as "few", while 11 is "many" despite
  // its last digit.
  const struct {
    const char* key;
    int64_t number;
    const char* language;
    const char* expected;
  } cases[] = {
      {"left", 1, "it", "Manca %d mese"},
      {"left", 2, "it", "Mancano %d mesi"},
      {"left", 11, "it", "Mancano %d mesi"},  // "left.1" is not a prefix match
      {"left", -1, "it", "scaduto"},
      {"left", 1, "en", "%d mo. left"},       // no entry for the number in this folder
      {"left", 1, "ru", "Остался %d месяц"},  // Russian plural categories
      {"left", 21, "ru", "Остался %d месяц"},
      {"left", 3, "ru", "Осталось %d месяца"},
      {"left", 11, "ru", "Осталось %d месяцев"},  // "many": no entry, the key's text
      {"left", 22, "ru", "22"},                   // the number's own entry before its category
      {"left", 1, "ja", "%d mo. left"},           // unknown codes read the English folder
      {"only", 8, "it", "all’8"},                 // the number's entry even without the key's
      {"only", 9, "it", "only"},                  // neither: the key itself, as for `localized`
      {"missing", 1, "it", "missing"},
      {"left", 1, "ko", "left"},  // folder not packaged
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.key) + "." + std::to_string(c.number) + " " + c.language);
    EXPECT_EQ(localizedForNumber(c.key, c.number, c.language), c.expected);
  }
}

// An entry for a number or a plural category only ever refines a key the same folder has.
TEST(LocalizedForNumber, EveryNumberAndCategoryEntryOfThePackagedTablesRefinesAKeyOfItsFolder) {
  const platform::Bundle main = platform::Bundle::main();
  size_t numberEntries = 0;
  for (const std::string& name : main.localizations()) {
    SCOPED_TRACE(name);
    const auto table = main.localizationBundle(name)->stringTable();
    ASSERT_TRUE(table.ok()) << table.error();
    for (const auto& [key, text] : table->entries()) {
      // The last dot separates the suffix, so a key may contain dots itself: "a.b.few" refines
      // "a.b".
      const size_t dot = key.rfind('.');
      if (dot == std::string::npos) continue;
      const std::string suffix = key.substr(dot + 1);
      // Digits alone count as a number, so a suffix such as "-1" is passed over here although the
      // lookup would accept it.
      const bool number =
          !suffix.empty() && suffix.find_first_not_of("0123456789") == std::string::npos;
      const bool category = suffix == "zero" || suffix == "one" || suffix == "two" ||
                            suffix == "few" || suffix == "many" || suffix == "other";
      // Other keys that happen to contain a dot are ordinary keys and have nothing to refine.
      if (!number && !category) continue;
      ++numberEntries;
      // Without the plain key, a number with neither its own entry nor one for its category would
      // show the key's name on screen.
      EXPECT_TRUE(table->lookup(key.substr(0, dot))) << key;
    }
  }
  // Keeps the test from passing emptily if no folder or no such entry were found.
  EXPECT_GT(numberEntries, 0u);
}

}  // namespace
}  // namespace nivora

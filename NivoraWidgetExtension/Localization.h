#pragma once
// The language the widgets speak: the user's choice saved by the main app, else the device's, and
// the lookup of display texts in the matching packaged language folder. Every call reads anew;
// nothing is cached. Safe from any thread.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Locale.h"

namespace nivora {

// The language code of the device's current locale ("en" for en_GB), or none.
std::optional<std::string> deviceLanguageCode();

// The text under "WidgetSavedLocaleKey" in the shared store, unchanged, when it exists and is a
// text; else the device language. When the device has no language code either, "en".
std::string savedLanguageCode();

// The non-empty text under "SavedLocaleKey" in the extension's standard store; else the device
// language; else "en-EN".
std::string standardSavedLanguageCode();

// One of the ten language folders for a language code (exact, case-sensitive match; anything
// unknown is "en").
std::string stringsFolderName(std::string_view languageCode);

// The locale that dates and numbers are formatted in for a language code: the one named by its
// language folder, so a date always speaks the language of the texts around it. "zht" formats as
// zh-Hant; an unknown, region-qualified or empty code as English, like its texts.
platform::Locale formattingLocale(std::string_view languageCode);

// The text of `key` in the language folder of `languageCode`; the key itself when the table has
// no such key or the folder cannot be read.
std::string localized(std::string_view key, std::string_view languageCode);

// The text of `key` for the number it speaks of, for languages whose words change with the
// number: the folder's entry "<key>.<number>" when it has one (Italian "all’8", French "1er"),
// else its entry "<key>.<plural category of the number>" ("one", "few", "many", ... by the
// language's plural rules: Russian "<key>.few" for 2–4 and 22–24), else the text of `key`
// itself. Which entries a language needs is the translation's business; the code only says
// which number is meant.
std::string localizedForNumber(std::string_view key, int64_t number, std::string_view languageCode);

}  // namespace nivora

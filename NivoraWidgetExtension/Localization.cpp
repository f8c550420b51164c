/*
 * Finds the language code to speak and turns a code into texts or a formatting locale. The two
 * saved-code functions read different stores and return the code as stored, without checking it.
 * The lookups then pass it through stringsFolderName, which maps unknown codes to English, so
 * callers need not validate a code first.
 */
#include "NivoraWidgetExtension/Localization.h"

#include "NivoraWidgetExtension/SharedStore.h"
#include "platform/bundle/Bundle.h"
#include "platform/bundle/Languages.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/PluralRules.h"

namespace nivora {

std::optional<std::string> deviceLanguageCode() {
  return platform::Locale::current().languageCode();
}

std::string savedLanguageCode() {
  const std::optional<std::string> fallback = deviceLanguageCode();
  if (std::unique_ptr<platform::UserDefaults> store = SharedStore()) {
    // An empty saved text is returned as it is; the folder lookup later treats it as English, not
    // as the device language.
    if (std::optional<std::string> saved = store->string(SharedStoreKey::WidgetSavedLocaleKey))
      return *saved;
  }
  return fallback.value_or("en");
}

std::string standardSavedLanguageCode() {
  auto store = platform::UserDefaults::openStandard(kWidgetExtensionIdentifier);
  if (store) {
    if (std::optional<std::string> saved = (*store)->string(kSavedLocaleKey);
        saved && !saved->empty())
      return *saved;
  }
  return deviceLanguageCode().value_or("en-EN");
}

std::string stringsFolderName(std::string_view languageCode) {
  return std::string(platform::packagedLanguage(languageCode).folder);
}

platform::Locale formattingLocale(std::string_view languageCode) {
  return platform::Locale(stringsFolderName(languageCode));
}

std::string localized(std::string_view key, std::string_view languageCode) {
  const std::optional<platform::Bundle> folder =
      platform::Bundle::main().localizationBundle(stringsFolderName(languageCode));
  if (!folder) return std::string(key);
  return folder->localizedString(key, "");
}

std::string localizedForNumber(std::string_view key, int64_t number,
                               std::string_view languageCode) {
  if (const std::optional<platform::Bundle> folder =
          platform::Bundle::main().localizationBundle(stringsFolderName(languageCode))) {
    if (const auto table = folder->stringTable(); table.ok()) {
      const std::string prefix = std::string(key) + ".";
      // The exact number is tried before its category. For "left" and 22 in Russian the order is
      // "left.22", "left.few", "left".
      if (std::optional<std::string> text = table->lookup(prefix + std::to_string(number)))
        return *text;
      const std::string category = platform::pluralCategory(number, formattingLocale(languageCode));
      if (std::optional<std::string> text = table->lookup(prefix + category)) return *text;
    }
  }
  // Also reached when the folder or its table cannot be read, so the last resort is the key
  // itself.
  return localized(key, languageCode);
}

}  // namespace nivora

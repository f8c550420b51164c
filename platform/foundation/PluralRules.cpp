#include "platform/foundation/PluralRules.h"

#include <unicode/locid.h>
#include <unicode/plurrule.h>
#include <unicode/unistr.h>

#include <memory>

namespace platform {

std::string pluralCategory(int64_t number, const Locale& locale) {
  const icu::Locale icuLocale(locale.identifier().c_str());
  if (icuLocale.isBogus()) return "other";
  UErrorCode status = U_ZERO_ERROR;
  // The rules' data is keyed by language and falls back to the root's single "other", never to
  // the process's default locale.
  const std::unique_ptr<icu::PluralRules> rules(icu::PluralRules::forLocale(icuLocale, status));
  if (U_FAILURE(status) || !rules) return "other";
  std::string category;
  // A double holds every count the callers meet exactly, and its rules see a whole number.
  rules->select(static_cast<double>(number)).toUTF8String(category);
  return category.empty() ? "other" : category;
}

}  // namespace platform

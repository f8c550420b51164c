#include "platform/foundation/Locale.h"

#include <unicode/locid.h>

#include <algorithm>

#include "platform/foundation/Device.h"

namespace platform {

Locale Locale::current() { return Locale(Device::localeIdentifier()); }

std::optional<std::string> Locale::languageCode() const {
  // ICU reads both separators ("_" and "-"), lower-cases the language and drops "und".
  const icu::Locale locale(identifier_.c_str());
  if (locale.isBogus()) return std::nullopt;
  std::string language = locale.getLanguage();
  const bool letters = std::all_of(language.begin(), language.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  });
  if (!letters || language.size() < 2 || language.size() > 8 || language == "root") {
    return std::nullopt;
  }
  std::transform(language.begin(), language.end(), language.begin(),
                 [](char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
  return language;
}

}  // namespace platform

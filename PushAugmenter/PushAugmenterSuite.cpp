#include "PushAugmenter/PushAugmenterSuite.h"

#include <optional>

#include "platform/defaults/Settings.h"
#include "platform/foundation/Locale.h"

namespace nivora::push {

std::string PushAugmenterAppGroup() {
  return platform::setting(kPushAppGroupSetting, kDefaultPushAppGroup);
}

std::unique_ptr<platform::UserDefaults> PushAugmenterSuite() {
  auto suite = platform::UserDefaults::open(PushAugmenterAppGroup());
  if (!suite) return nullptr;
  return std::move(suite).value();
}

std::string savedLanguageCode() {
  // The device's code comes first, on every call, even when a saved language wins.
  const std::optional<std::string> device = platform::Locale::current().languageCode();
  if (std::unique_ptr<platform::UserDefaults> suite = PushAugmenterSuite()) {
    if (std::optional<std::string> saved =
            suite->string(PushAugmenterSuiteKey::PushAugmenterSavedLocaleKey))
      return *saved;
  }
  return device.value_or("en");
}

}  // namespace nivora::push

#pragma once
// PushAugmenter's side of the app group it shares with the main app: the key-value suite of the
// group `PushAugmenterAppGroup`, opened anew at every use and only ever read. It holds the user's
// saved language and the calendar days prepared for notifications.

#include <memory>
#include <string>
#include <string_view>

#include "PushAugmenter/StoreKeys.h"
#include "platform/defaults/UserDefaults.h"

namespace nivora::push {

// The app-group identifier shared with the main app (NIVORA_PUSH_APP_GROUP).
std::string PushAugmenterAppGroup();

// The suite, or none when it cannot be opened.
std::unique_ptr<platform::UserDefaults> PushAugmenterSuite();

// The language whose payload keys ("t_" and "b_" followed by it) localise a notification: the
// text saved under "PushAugmenterSavedLocaleKey", unchanged, else the language code of the
// device's locale, else "en" for a locale without one.
std::string savedLanguageCode();

}  // namespace nivora::push

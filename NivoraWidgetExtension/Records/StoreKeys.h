#pragma once
// Where the main app and the widget extension meet: the app group, the keys the app writes and
// the extension reads, and the extension's own standard store. Both sides (the extension, and
// the appgroup tool standing in for the app) name them from here.

#include <string_view>

namespace nivora {

// The setting naming the app group, and the group it names when unset.
inline constexpr const char* kWidgetAppGroupSetting = "NIVORA_WIDGET_APP_GROUP";
inline constexpr std::string_view kDefaultWidgetAppGroup = "group.nivora.widgets";

// The identifier of the extension's own standard store (outside the app group).
inline constexpr std::string_view kWidgetExtensionIdentifier = "NivoraWidgetExtension";

// Keys of the shared store.
namespace SharedStoreKey {
inline constexpr std::string_view calendarDatesWidgetData = "calendarDatesWidgetData";
inline constexpr std::string_view affirmationsWidgetData = "affirmationsWidgetData";
inline constexpr std::string_view firstWidgetAffirmationLoadDate = "firstWidgetAffirmationLoadDate";
inline constexpr std::string_view affirmationImageFetchAttemptPrefix =
    "affirmationImageFetchAttempt_";
inline constexpr std::string_view transitsWidgetData = "transitsWidgetData";
inline constexpr std::string_view transitsWidgetPagerCounter = "transitsWidgetPagerCounter";
inline constexpr std::string_view WidgetSavedLocaleKey = "WidgetSavedLocaleKey";
}  // namespace SharedStoreKey

// The key of the extension's standard store read by the second saved-language reader.
inline constexpr std::string_view kSavedLocaleKey = "SavedLocaleKey";

}  // namespace nivora

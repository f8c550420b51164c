#pragma once
// Where the main app and PushAugmenter meet: the app group and the keys the app writes there.
// Both sides (PushAugmenter, and the tools standing in for the app) name them from here.

#include <string_view>

namespace nivora::push {

// The setting naming the app group, and the group it names when unset.
inline constexpr const char* kPushAppGroupSetting = "NIVORA_PUSH_APP_GROUP";
inline constexpr std::string_view kDefaultPushAppGroup = "group.nivora.push";

// Keys of the suite, both written by the main app.
namespace PushAugmenterSuiteKey {
inline constexpr std::string_view PushAugmenterSavedLocaleKey = "PushAugmenterSavedLocaleKey";
inline constexpr std::string_view CalendarPush_DaysData = "CalendarPush_DaysData";
}  // namespace PushAugmenterSuiteKey

}  // namespace nivora::push

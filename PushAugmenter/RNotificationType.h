#pragma once
// The type of a remote notification, named by the payload key "category". Only calendar_activity
// changes what the service does; every other text takes the general path.

#include <optional>
#include <string_view>

namespace nivora::push {

// The enumerators keep the raw values' spelling.
enum class RNotificationType { unregistered, calendar_activity, meditation, forecast };

// The type whose raw value is exactly `rawValue` (case-sensitive); none for any other text.
std::optional<RNotificationType> RNotificationTypeFromRawValue(std::string_view rawValue);

// "unregistered", "calendar_activity", "meditation" or "forecast".
std::string_view rawValue(RNotificationType type);

}  // namespace nivora::push

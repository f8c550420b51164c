#include "PushAugmenter/RNotificationType.h"

#include <array>
#include <utility>

namespace nivora::push {
namespace {

constexpr std::array<std::pair<RNotificationType, std::string_view>, 4> kRawValues = {{
    {RNotificationType::unregistered, "unregistered"},
    {RNotificationType::calendar_activity, "calendar_activity"},
    {RNotificationType::meditation, "meditation"},
    {RNotificationType::forecast, "forecast"},
}};

}  // namespace

std::optional<RNotificationType> RNotificationTypeFromRawValue(std::string_view rawValue) {
  for (const auto& [type, text] : kRawValues)
    if (text == rawValue) return type;
  return std::nullopt;
}

std::string_view rawValue(RNotificationType type) {
  for (const auto& [candidate, text] : kRawValues)
    if (candidate == type) return text;
  return {};
}

}  // namespace nivora::push

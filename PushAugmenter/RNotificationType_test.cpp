#include "PushAugmenter/RNotificationType.h"

#include <gtest/gtest.h>

namespace nivora::push {
namespace {

TEST(RNotificationType, RawValuesNameTheCasesExactly) {
  const std::pair<RNotificationType, const char*> cases[] = {
      {RNotificationType::unregistered, "unregistered"},
      {RNotificationType::calendar_activity, "calendar_activity"},
      {RNotificationType::meditation, "meditation"},
      {RNotificationType::forecast, "forecast"},
  };
  for (const auto& [type, raw] : cases) {
    SCOPED_TRACE(raw);
    EXPECT_EQ(rawValue(type), raw);
    EXPECT_EQ(RNotificationTypeFromRawValue(raw), type);
  }
  for (const char* other : {"Forecast", "weather", "", "calendar_activity ", "CALENDAR_ACTIVITY",
                            "calendar-activity"}) {
    SCOPED_TRACE(other);
    EXPECT_EQ(RNotificationTypeFromRawValue(other), std::nullopt);
  }
}

}  // namespace
}  // namespace nivora::push

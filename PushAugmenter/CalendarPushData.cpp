#include "PushAugmenter/CalendarPushData.h"

#include <memory>
#include <vector>

#include "PushAugmenter/PushAugmenterSuite.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Device.h"
#include "platform/notifications/StandardOutput.h"

namespace nivora::push {

platform::Expected<CalendarPushData> decodeCalendarPushData(const platform::json::Json& value) {
  platform::json::ObjectReader reader(value, "CalendarPushData");
  CalendarPushData record;
  record.date = reader.string("date");
  record.body = reader.string("body");
  record.imageUrl = reader.string("imageUrl");
  return reader.finish(std::move(record));
}

platform::json::Json encodeCalendarPushData(const CalendarPushData& record) {
  return {{"date", record.date}, {"body", record.body}, {"imageUrl", record.imageUrl}};
}

std::string calendarDayKey(platform::Date date) {
  // A fixed POSIX locale: the device's locale could bring digits other than 0-9 (Arabic, Persian,
  // Bengali...), and then no stored day would ever match.
  static const platform::Locale kPOSIX("en_US_POSIX");
  return platform::DateFormatter("yyyy-MM-dd", kPOSIX, platform::TimeZone::current()).string(date);
}

platform::Expected<std::vector<CalendarPushData>> decodeCalendarPushDays(
    const platform::Data& stored) {
  if (stored.size() > kMaxCalendarDaysBytes)
    return platform::Error{"the stored calendar days (" + std::to_string(stored.size()) +
                           " bytes) are larger than " + std::to_string(kMaxCalendarDaysBytes) +
                           " bytes"};
  return platform::json::decodeArray<CalendarPushData>(stored, decodeCalendarPushData);
}

std::optional<CalendarPushData> todayCalendarPushData() {
  const std::string today = calendarDayKey(platform::Device::now());
  const std::unique_ptr<platform::UserDefaults> suite = PushAugmenterSuite();
  if (!suite) return std::nullopt;
  const std::optional<platform::Data> stored =
      suite->data(PushAugmenterSuiteKey::CalendarPush_DaysData);
  if (!stored) return std::nullopt;
  platform::Expected<std::vector<CalendarPushData>> days = decodeCalendarPushDays(*stored);
  if (!days) {
    // Only the size is worth a line: the main app never writes such a list.
    if (stored->size() > kMaxCalendarDaysBytes) platform::printLine("error " + days.error());
    return std::nullopt;
  }
  for (CalendarPushData& day : *days)
    if (day.date == today) return std::move(day);
  return std::nullopt;
}

}  // namespace nivora::push

#pragma once
// One calendar day prepared by the main app for notifications, and the lookup of today's day in
// the list it keeps under "CalendarPush_DaysData": a data value holding the UTF-8 JSON text of an
// array of records, in any order. The list is read anew at every lookup and never written here.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/defaults/UserDefaults.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/Expected.h"
#include "platform/foundation/Json.h"

namespace nivora::push {

struct CalendarPushData {
  std::string date;      // the day, "yyyy-MM-dd"
  std::string body;      // the notification body for that day
  std::string imageUrl;  // absolute address of the day's picture

  bool operator==(const CalendarPushData&) const = default;
};

// {"date","body","imageUrl"}: all three required texts; other members are ignored.
platform::Expected<CalendarPushData> decodeCalendarPushData(const platform::json::Json& value);
platform::json::Json encodeCalendarPushData(const CalendarPushData& record);

// The day of `date` in the device's time zone as the records write it, "2024-03-09": Gregorian
// calendar and ASCII digits whatever the device's locale, so that every locale can match.
std::string calendarDayKey(platform::Date date);

// The largest stored list read. A day's record is a few hundred bytes (a date, a notification
// body, an address), so 4 MiB holds well over ten thousand days, decades of what the main app
// keeps ready, while a list any larger is damage: decoding it would take longer than the whole
// time budget of a notification and memory out of all proportion.
inline constexpr size_t kMaxCalendarDaysBytes = 4 * 1024 * 1024;

// The stored list as the main app writes it: the UTF-8 JSON text of an array of records, at most
// kMaxCalendarDaysBytes. Fails with the reason: a list over the limit (before any decoding), text
// that is not JSON, or any record that does not decode.
platform::Expected<std::vector<CalendarPushData>> decodeCalendarPushDays(
    const platform::Data& stored);

// Today's record: the first one, in stored order, whose date equals today's key exactly. None when
// the suite cannot be opened, holds no data under the key, the list does not decode whole, or no
// record is for today. A list over the size limit is also logged ("error " and the reason).
std::optional<CalendarPushData> todayCalendarPushData();

}  // namespace nivora::push

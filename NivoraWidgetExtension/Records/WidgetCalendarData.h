#pragma once
// One day of the lunar calendar as the main app stores it under "calendarDatesWidgetData": a JSON
// array of these records. `from` is a wall-clock time written as if it were UTC; see localStart().

#include <cstdint>
#include <optional>
#include <string>

#include "platform/foundation/Json.h"

namespace nivora {

struct WidgetCalendarData {
  std::string date;  // the app's own label of the day; only takes part in equality
  platform::Date from;
  platform::Date to;
  int64_t moonDay = 0;
  std::string moonPhaseTitle;
  int64_t moonPhaseImageNum = 0;
  std::string zodiac;
  int64_t zodiacNumber = 0;

  bool operator==(const WidgetCalendarData&) const = default;

  // All eight members are required with their exact JSON types; other members are ignored.
  static platform::Expected<WidgetCalendarData> decode(const platform::json::Json& value);
  // The same eight members, in the same order and forms.
  platform::json::Json encode() const;
};

// One planned timeline entry: the instant it becomes current and the record in force then.
struct CalendarWidgetSlot {
  platform::Date date;
  std::optional<WidgetCalendarData> event;

  bool operator==(const CalendarWidgetSlot&) const = default;
};

}  // namespace nivora

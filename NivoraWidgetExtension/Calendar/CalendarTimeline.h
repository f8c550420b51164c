#pragma once
// The calendar arithmetic of the calendar widget's timeline, shared with the transits widget.
// Every function uses the Gregorian calendar in the zone it is given (the device's zone, read once
// per request by the caller); pure and safe from any thread.

#include <vector>

#include "NivoraWidgetExtension/Records/WidgetCalendarData.h"
#include "platform/foundation/TimeZone.h"

namespace nivora {

// The next local midnight plus 60 seconds; now + 86 400 s when it cannot be computed.
platform::Date calendarReloadDate(platform::Date now, const platform::TimeZone& zone);

// The local midnights that begin each of the next six days, increasing. Real midnights of the zone
// (calendar-day arithmetic), so not always 24 hours apart.
std::vector<platform::Date> upcomingMidnights(platform::Date now, const platform::TimeZone& zone);

// When a record starts to apply on the device: `from` read as a wall-clock time, i.e. `from` minus
// the zone's offset from UTC at the instant `from`.
platform::Date localStart(const WidgetCalendarData& record, const platform::TimeZone& zone);

// The planned entries: now, every local start after now and before the seven-day horizon, and the
// next six local midnights, each with the last record (by `from`, stored order among equals) whose
// local start is at or before it. Empty only when the horizon cannot be computed.
std::vector<CalendarWidgetSlot> calendarSlots(const std::vector<WidgetCalendarData>& records,
                                              platform::Date now, const platform::TimeZone& zone);

}  // namespace nivora

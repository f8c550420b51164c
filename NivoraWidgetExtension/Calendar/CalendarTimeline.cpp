#include "NivoraWidgetExtension/Calendar/CalendarTimeline.h"

#include <algorithm>
#include <numeric>
#include <set>

#include "platform/foundation/Calendar.h"

namespace nivora {
namespace {

constexpr int kHorizonDays = 7;
constexpr double kMidnightMargin = 60;
constexpr double kReloadWithoutNextMidnight = 86400;

// The start of the local day `days` calendar days after the day that begins at `dayStart`. Each is
// counted from `dayStart` and brought back to its own day's start: where a zone skips midnight the
// day begins at the end of the gap (say 01:00), and wall times carried on from there would leave
// every later "midnight" at 01:00 too.
std::optional<platform::Date> dayStartAfter(const platform::Calendar& calendar,
                                            platform::Date dayStart, int days) {
  const std::optional<platform::Date> later = calendar.addingDays(days, dayStart);
  if (!later) return std::nullopt;
  return calendar.startOfDay(*later);
}

}  // namespace

platform::Date calendarReloadDate(platform::Date now, const platform::TimeZone& zone) {
  const platform::Calendar calendar = platform::Calendar::gregorian(zone);
  const std::optional<platform::Date> next = dayStartAfter(calendar, calendar.startOfDay(now), 1);
  if (!next) return now.addingSeconds(kReloadWithoutNextMidnight);
  return next->addingSeconds(kMidnightMargin);
}

std::vector<platform::Date> upcomingMidnights(platform::Date now, const platform::TimeZone& zone) {
  const platform::Calendar calendar = platform::Calendar::gregorian(zone);
  const platform::Date start = calendar.startOfDay(now);
  const std::optional<platform::Date> end = dayStartAfter(calendar, start, kHorizonDays);
  std::vector<platform::Date> midnights;
  if (!end) return midnights;
  for (int day = 1;; ++day) {
    const std::optional<platform::Date> next = dayStartAfter(calendar, start, day);
    if (!next || !(*next < *end)) break;
    if (*next > now) midnights.push_back(*next);
  }
  return midnights;
}

platform::Date localStart(const WidgetCalendarData& record, const platform::TimeZone& zone) {
  return record.from.addingSeconds(-static_cast<double>(zone.secondsFromGMT(record.from)));
}

std::vector<CalendarWidgetSlot> calendarSlots(const std::vector<WidgetCalendarData>& records,
                                              platform::Date now, const platform::TimeZone& zone) {
  const platform::Calendar calendar = platform::Calendar::gregorian(zone);
  const std::optional<platform::Date> end =
      dayStartAfter(calendar, calendar.startOfDay(now), kHorizonDays);
  if (!end) return {};

  // Records by `from`, stored order kept among equals.
  std::vector<size_t> byFrom(records.size());
  std::iota(byFrom.begin(), byFrom.end(), size_t{0});
  std::stable_sort(byFrom.begin(), byFrom.end(),
                   [&](size_t a, size_t b) { return records[a].from < records[b].from; });
  std::vector<platform::Date> starts(records.size());
  for (size_t i = 0; i < byFrom.size(); ++i) starts[i] = localStart(records[byFrom[i]], zone);

  std::set<platform::Date> instants{now};
  for (const platform::Date s : starts)
    if (s > now && s < *end) instants.insert(s);
  for (const platform::Date midnight : upcomingMidnights(now, zone)) instants.insert(midnight);

  // For each instant, the last record in `from` order whose local start is at or before it.
  // Local starts need not rise with `from` (offsets change), so sweep the records in order of
  // local start and keep the highest `from` position seen: O(n log n) for any number of records.
  std::vector<size_t> byStart(starts.size());
  std::iota(byStart.begin(), byStart.end(), size_t{0});
  std::sort(byStart.begin(), byStart.end(),
            [&](size_t a, size_t b) { return starts[a] < starts[b]; });
  std::vector<CalendarWidgetSlot> slots;
  slots.reserve(instants.size());
  size_t next = 0;
  std::optional<size_t> lastApplying;
  for (const platform::Date t : instants) {
    while (next < byStart.size() && starts[byStart[next]] <= t) {
      lastApplying = std::max(lastApplying.value_or(0), byStart[next]);
      ++next;
    }
    std::optional<WidgetCalendarData> event;
    if (lastApplying) event = records[byFrom[*lastApplying]];
    slots.push_back({t, std::move(event)});
  }
  return slots;
}

}  // namespace nivora

#pragma once
// What the transits widget draws for one entry, and the day rules that choose the transit: the
// day of an instant is the UTC day (00:00 to 24:00 UTC) carrying the instant's calendar date in
// the snapshot's time zone. Every function is pure apart from the localised lookups, which read
// the string tables of the language given; safe from any thread.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "NivoraWidgetExtension/Records/WidgetTransitData.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/TimeZone.h"
#include "platform/foundation/URL.h"

namespace nivora {

struct TransitsWidgetViewModel {
  std::string tillText;
  std::string title;
  std::string subtitle;
  std::vector<std::string> planetAssetNames;
  double progress = 0;        // 0...1 through the event
  std::string remainingText;  // days or months left
  std::string pagerText;      // "2/5"
  platform::URL deeplinkURL;

  bool operator==(const TransitsWidgetViewModel&) const = default;
};

struct TransitsWidgetEntry {
  platform::Date date;
  TransitsWidgetViewModel viewModel;

  bool operator==(const TransitsWidgetEntry&) const = default;
};

inline constexpr double kTransitDay = 86400;
// Transits that started this long before the day (or later) lead the day's list.
inline constexpr double kTransitRecencyMargin = 172800;

// 00:00 UTC of the calendar date `instant` has in `zone`; the instant itself when that date has
// no such instant.
platform::Date transitDayStart(platform::Date instant, const platform::TimeZone& zone);

// The transits whose open window [startsAt, finishAt] overlaps [dayStart, dayStart + 1 day),
// stably sorted by transitPrecedes with the reference dayStart − 2 days.
std::vector<WidgetTransitData> transitsForDay(platform::Date dayStart,
                                              const std::vector<WidgetTransitData>& transits);

// Whether `a` is shown before `b`: recent ones (started at or after `reference`) first, newest
// first; the rest by eventFinishAt, then startsAt, earliest first.
bool transitPrecedes(const WidgetTransitData& a, const WidgetTransitData& b,
                     platform::Date reference);

// `instant` limited to [dayStart, dayStart + 1 day].
platform::Date clampedInstant(platform::Date instant, platform::Date dayStart);

// "transits_widget_till" — or its entry for the day of the month, where the language needs
// one — with the month and day of `instant` in UTC, in the locale of the language's strings
// folder ("Until August 30"). The format gets two texts: the date as the locale writes a day
// and month, then the month's name as it stands beside a day (for "Jusqu’au 1er %2$@").
std::string makeTillText(platform::Date instant, std::string_view languageCode);

// Whole days from `at` to `end`, rounded up: one day or less (also an event already over) is
// "transits_remaining_day", up to 30 "transits_remaining_days", beyond that whole months of 30
// days "transits_remaining_months"; each the entry for its number where the language has one.
std::string makeRemainingText(platform::Date end, platform::Date at, std::string_view languageCode);

// widget://transits?id=<id, percent-encoded>.
platform::URL makeTransitDeepLink(std::string_view id);

// {"implementation":"TransitsWidgetViewModel","tillText":...,...,"deeplinkURL":"widget://..."},
// the fields in their order.
platform::json::Json describe(const TransitsWidgetViewModel& model);

}  // namespace nivora

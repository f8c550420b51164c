#include "NivoraWidgetExtension/Transits/TransitsWidgetViewModel.h"

#include <algorithm>
#include <cmath>

#include "NivoraWidgetExtension/Localization.h"
#include "platform/foundation/Calendar.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/StringFormat.h"

namespace nivora {
namespace {

constexpr std::string_view kDeepLinkFallback = "widget://transits";
// Day counts beyond this are far outside any real transit; the bound keeps the conversion to an
// integer defined for any stored dates.
constexpr double kLargestDayCount = 1e15;

}  // namespace

platform::Date transitDayStart(platform::Date instant, const platform::TimeZone& zone) {
  const platform::DateComponents local = platform::Calendar::gregorian(zone).components(instant);
  const std::optional<platform::Date> start =
      platform::Calendar::gregorian(platform::TimeZone::utc())
          .date(local.year, local.month, local.day);
  return start.value_or(instant);
}

bool transitPrecedes(const WidgetTransitData& a, const WidgetTransitData& b,
                     platform::Date reference) {
  const bool aRecent = a.startsAt >= reference;
  const bool bRecent = b.startsAt >= reference;
  if (aRecent != bRecent) return aRecent;
  if (aRecent && a.startsAt != b.startsAt) return a.startsAt > b.startsAt;
  if (a.eventFinishAt != b.eventFinishAt) return a.eventFinishAt < b.eventFinishAt;
  return a.startsAt < b.startsAt;
}

std::vector<WidgetTransitData> transitsForDay(platform::Date dayStart,
                                              const std::vector<WidgetTransitData>& transits) {
  const platform::Date dayEnd = dayStart.addingSeconds(kTransitDay);
  const platform::Date reference = dayStart.addingSeconds(-kTransitRecencyMargin);
  std::vector<WidgetTransitData> day;
  for (const WidgetTransitData& transit : transits)
    if (transit.startsAt < dayEnd && transit.finishAt > dayStart) day.push_back(transit);
  std::stable_sort(day.begin(), day.end(),
                   [reference](const WidgetTransitData& a, const WidgetTransitData& b) {
                     return transitPrecedes(a, b, reference);
                   });
  return day;
}

platform::Date clampedInstant(platform::Date instant, platform::Date dayStart) {
  return std::max(dayStart, std::min(instant, dayStart.addingSeconds(kTransitDay)));
}

std::string makeTillText(platform::Date instant, std::string_view languageCode) {
  const platform::Locale locale = formattingLocale(languageCode);
  const platform::TimeZone utc = platform::TimeZone::utc();
  const std::string pattern = platform::localizedDatePattern("MMMMd", locale).value_or("MMMMd");
  const platform::DateFormatter dayAndMonth(pattern, locale, utc);
  // "MMMM" is the month's format form, the one that goes with a day (Russian genitive "марта").
  const platform::DateFormatter month("MMMM", locale, utc);
  const int day = platform::Calendar::gregorian(utc).components(instant).day;
  return platform::formatString(localizedForNumber("transits_widget_till", day, languageCode),
                                {dayAndMonth.string(instant), month.string(instant)});
}

std::string makeRemainingText(platform::Date end, platform::Date at,
                              std::string_view languageCode) {
  const double exact = std::ceil(end.secondsSince(at) / kTransitDay);
  const auto days = static_cast<int64_t>(std::clamp(exact, -kLargestDayCount, kLargestDayCount));
  if (days <= 1) return localized("transits_remaining_day", languageCode);
  if (days <= 30)
    return platform::formatString(localizedForNumber("transits_remaining_days", days, languageCode),
                                  {days});
  const int64_t months = days / 30;
  return platform::formatString(
      localizedForNumber("transits_remaining_months", months, languageCode), {months});
}

platform::URL makeTransitDeepLink(std::string_view id) {
  platform::URLComponents components;
  components.scheme = "widget";
  components.host = "transits";
  components.queryItems = std::vector<platform::URLQueryItem>{{"id", std::string(id)}};
  if (std::optional<platform::URL> url = components.url()) return *url;
  return *platform::URL::parse(kDeepLinkFallback);
}

platform::json::Json describe(const TransitsWidgetViewModel& model) {
  return {{"implementation", "TransitsWidgetViewModel"},
          {"tillText", model.tillText},
          {"title", model.title},
          {"subtitle", model.subtitle},
          {"planetAssetNames", model.planetAssetNames},
          {"progress", model.progress},
          {"remainingText", model.remainingText},
          {"pagerText", model.pagerText},
          {"deeplinkURL", model.deeplinkURL.absoluteString()}};
}

}  // namespace nivora

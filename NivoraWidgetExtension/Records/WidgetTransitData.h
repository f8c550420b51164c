#pragma once
// One planetary transit as the main app stores it under "transitsWidgetData": a JSON array of
// these records. Dates are numbers of seconds since 2001-01-01 00:00:00 UTC.

#include <concepts>
#include <string>
#include <vector>

#include "platform/foundation/Json.h"

namespace nivora {

struct WidgetTransitData {
  std::string id;  // handed to the main app in the tap-target URL
  std::string title;
  std::string subtitle;
  std::vector<std::string> planetAssetNames;  // drawing order; may be empty
  platform::Date startsAt;                    // the day window: the days it overlaps
  platform::Date finishAt;
  platform::Date eventStartsAt;  // progress 0
  platform::Date eventFinishAt;  // progress 1, the "till" date

  bool operator==(const WidgetTransitData&) const = default;

  // All eight members are required with their exact JSON types (dates as numbers, never text);
  // other members are ignored.
  static platform::Expected<WidgetTransitData> decode(const platform::json::Json& value);
  // The same eight members, in the same order and forms.
  platform::json::Json encode() const;
};

// What the day rules read of a transit: its day window and the end of its event.
template <typename T>
concept TransitDayWindow = requires(const T& window) {
  { window.startsAt } -> std::convertible_to<platform::Date>;
  { window.finishAt } -> std::convertible_to<platform::Date>;
  { window.eventFinishAt } -> std::convertible_to<platform::Date>;
};
static_assert(TransitDayWindow<WidgetTransitData>);

}  // namespace nivora

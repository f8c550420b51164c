#pragma once
// The moon-event Live Activity's wire records: the fixed attributes and the content state each
// update replaces, exactly as the main app's server writes them into Live Activity pushes; the
// status, the marker request, the event icons and the tap-target URL derived from them.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Json.h"
#include "platform/foundation/URL.h"

namespace nivora {

enum class EventType { fullMoon, newMoon, lunarEclipse, solarEclipse, moonTransit };

// Exact, case-sensitive match against the five raw values.
std::optional<EventType> eventTypeFromRawValue(std::string_view raw);
std::string_view rawValue(EventType type);
// "new_moon_phase_<icon number>": 15, 30, 65, 64, 8.
std::string iconAssetName(EventType type);

struct NivoraLiveActivityAttributes {
  // The record's name, by which the platform, the main app and its server know it.
  static constexpr std::string_view typeName = "NivoraLiveActivityAttributes";

  struct ContentState {
    bool placeholder = true;
    std::optional<double> sentAt;

    bool operator==(const ContentState&) const = default;

    // Lenient: a member that is absent, null or of another type takes its default (placeholder
    // true, no sentAt). Only a value that is not an object fails.
    static platform::Expected<ContentState> decode(const platform::json::Json& value);
    // "placeholder" always, "sentAt" only when present.
    platform::json::Json encode() const;
  };

  std::string eventId;
  EventType eventType = EventType::fullMoon;
  std::string eventTitle;
  platform::Date eventEndDate;

  bool operator==(const NivoraLiveActivityAttributes&) const = default;

  // Strict: the four members are required with their exact types, "eventType" one of the raw
  // values; other members are ignored.
  static platform::Expected<NivoraLiveActivityAttributes> decode(const platform::json::Json& value);
  platform::json::Json encode() const;
};

// Upcoming until the platform reports the content as stale; happening after. Nothing else decides.
enum class LiveActivityStatus { upcoming, happening };
inline LiveActivityStatus liveActivityStatus(bool isStale) {
  return isStale ? LiveActivityStatus::happening : LiveActivityStatus::upcoming;
}
// The timeline bar's marker is asked for exactly when the state carries sentAt.
inline bool markerRequested(const NivoraLiveActivityAttributes::ContentState& state) {
  return state.sentAt.has_value();
}

// widget://live-activity?event_id=…&event_type=…&event_date=…&placement=… with the values
// percent-encoded. event_date is the whole seconds from 1970 truncated toward zero; for an end date
// whose seconds are not finite or do not fit 64 bits there is no URL (and so no tap target).
std::optional<platform::URL> liveActivityURL(const NivoraLiveActivityAttributes& attributes,
                                             std::string_view placement);

}  // namespace nivora

// Content states are hashable over their members in order, so the platform can tell repeated
// updates apart from new ones.
template <>
struct std::hash<nivora::NivoraLiveActivityAttributes::ContentState> {
  size_t operator()(const nivora::NivoraLiveActivityAttributes::ContentState& state) const {
    size_t h = std::hash<bool>{}(state.placeholder);
    h = h * 31 + std::hash<bool>{}(state.sentAt.has_value());
    if (state.sentAt) h = h * 31 + std::hash<double>{}(*state.sentAt);
    return h;
  }
};

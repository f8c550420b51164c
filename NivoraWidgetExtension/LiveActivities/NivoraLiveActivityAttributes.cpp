#include "NivoraWidgetExtension/LiveActivities/NivoraLiveActivityAttributes.h"

#include <array>
#include <cmath>
#include <utility>

namespace nivora {
namespace {

constexpr std::array<std::pair<EventType, std::string_view>, 5> kRawValues = {{
    {EventType::fullMoon, "full_moon"},
    {EventType::newMoon, "new_moon"},
    {EventType::lunarEclipse, "lunar_eclipse"},
    {EventType::solarEclipse, "solar_eclipse"},
    {EventType::moonTransit, "moon_transit"},
}};

int iconNumber(EventType type) {
  switch (type) {
    case EventType::fullMoon:
      return 15;
    case EventType::newMoon:
      return 30;
    case EventType::lunarEclipse:
      return 65;
    case EventType::solarEclipse:
      return 64;
    case EventType::moonTransit:
      return 8;
  }
  return 15;
}

}  // namespace

std::optional<EventType> eventTypeFromRawValue(std::string_view raw) {
  for (const auto& [type, text] : kRawValues)
    if (text == raw) return type;
  return std::nullopt;
}

std::string_view rawValue(EventType type) {
  for (const auto& [candidate, text] : kRawValues)
    if (candidate == type) return text;
  return "full_moon";
}

std::string iconAssetName(EventType type) {
  return "new_moon_phase_" + std::to_string(iconNumber(type));
}

platform::Expected<NivoraLiveActivityAttributes::ContentState>
NivoraLiveActivityAttributes::ContentState::decode(const platform::json::Json& value) {
  if (!value.is_object())
    return platform::Error{"ContentState: expected an object, found " +
                           platform::json::typeName(value)};
  ContentState state;
  if (const auto it = value.find("placeholder"); it != value.end() && it->is_boolean())
    state.placeholder = it->get<bool>();
  if (const auto it = value.find("sentAt"); it != value.end() && it->is_number()) {
    if (auto number = platform::json::asNumber(*it)) state.sentAt = *number;
  }
  return state;
}

platform::json::Json NivoraLiveActivityAttributes::ContentState::encode() const {
  platform::json::Json out = {{"placeholder", placeholder}};
  if (sentAt) out["sentAt"] = *sentAt;
  return out;
}

platform::Expected<NivoraLiveActivityAttributes> NivoraLiveActivityAttributes::decode(
    const platform::json::Json& value) {
  platform::json::ObjectReader r(value, "NivoraLiveActivityAttributes");
  NivoraLiveActivityAttributes attributes;
  attributes.eventId = r.string("eventId");
  const std::string type = r.string("eventType");
  attributes.eventTitle = r.string("eventTitle");
  attributes.eventEndDate = r.date("eventEndDate");
  if (r.ok()) {
    if (std::optional<EventType> known = eventTypeFromRawValue(type)) {
      attributes.eventType = *known;
    } else {
      r.fail("eventType", "unknown event type \"" + type + "\"");
    }
  }
  return r.finish(std::move(attributes));
}

platform::json::Json NivoraLiveActivityAttributes::encode() const {
  return {{"eventId", eventId},
          {"eventType", std::string(rawValue(eventType))},
          {"eventTitle", eventTitle},
          {"eventEndDate", platform::json::encodeDate(eventEndDate)}};
}

std::optional<platform::URL> liveActivityURL(const NivoraLiveActivityAttributes& attributes,
                                             std::string_view placement) {
  const double seconds = std::trunc(attributes.eventEndDate.unixSeconds());
  // 2^63 is exactly representable; at or beyond it the count does not fit.
  if (!std::isfinite(seconds) || seconds < -9223372036854775808.0 ||
      seconds >= 9223372036854775808.0)
    return std::nullopt;
  platform::URLComponents components;
  components.scheme = "widget";
  components.host = "live-activity";
  components.queryItems = std::vector<platform::URLQueryItem>{
      {"event_id", attributes.eventId},
      {"event_type", std::string(rawValue(attributes.eventType))},
      {"event_date", std::to_string(static_cast<int64_t>(seconds))},
      {"placement", std::string(placement)},
  };
  return components.url();
}

}  // namespace nivora

#pragma once
// Timelines as the widget host receives them from a provider: dated entries and the policy that
// says when to ask for the next timeline.

#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Date.h"
#include "platform/widgetkit/WidgetFamily.h"

namespace platform {

struct TimelineReloadPolicy {
  enum class Kind { atEnd, after, never };
  Kind kind = Kind::atEnd;
  Date date;  // only for Kind::after

  static TimelineReloadPolicy atEnd() { return {Kind::atEnd, {}}; }
  static TimelineReloadPolicy after(Date date) { return {Kind::after, date}; }
  static TimelineReloadPolicy never() { return {Kind::never, {}}; }
  bool operator==(const TimelineReloadPolicy&) const = default;
};

template <typename Entry>
struct Timeline {
  std::vector<Entry> entries;
  TimelineReloadPolicy policy;
  // Set when the provider could not build a timeline at all because a stack the program loads
  // cannot be had (see Service.h): the host then serves none and reports the reason.
  std::optional<std::string> failure = std::nullopt;
};

// What the host tells a provider about the request.
struct TimelineProviderContext {
  WidgetFamily family = WidgetFamily::systemSmall;
  bool isPreview = false;  // true when asked for the widget gallery
};

}  // namespace platform

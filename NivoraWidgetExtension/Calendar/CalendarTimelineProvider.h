#pragma once
// The calendar widget's timeline provider: stateless; every request reads the store and the clock
// anew and calls its completion exactly once, synchronously, before returning.

#include <functional>

#include "NivoraWidgetExtension/SimpleEntry.h"
#include "platform/widgetkit/Timeline.h"

namespace nivora {

class CalendarTimelineProvider {
 public:
  // The stub for now.
  SimpleEntry placeholder(const platform::TimelineProviderContext& context) const;
  // The stub, also when stored data exists.
  void getSnapshot(const platform::TimelineProviderContext& context,
                   const std::function<void(SimpleEntry)>& completion) const;
  // One entry per planned slot and a reload shortly after the next local midnight; without usable
  // stored data one stub entry and a retry 30 minutes after now.
  void getTimeline(const platform::TimelineProviderContext& context,
                   const std::function<void(platform::Timeline<SimpleEntry>)>& completion) const;
};

// A calendar entry: the stub's view model for the date, or the record's when there is one.
SimpleEntry makeCalendarEntry(platform::Date date, const std::optional<WidgetCalendarData>& record);

}  // namespace nivora

#pragma once
// The affirmations widget's timeline provider and the daily rotation it follows. Stateless: the
// rotation lives in the shared store (the list and the day it started, both written by the main
// app). One entry per timeline, reloaded at 00:01 local time of the coming day.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "NivoraWidgetExtension/Records/WidgetAffirmationModel.h"
#include "NivoraWidgetExtension/SimpleEntry.h"
#include "platform/net/HTTPClient.h"
#include "platform/widgetkit/Timeline.h"

namespace nivora {

class AffirmationsTimelineProvider {
 public:
  // Pictures are fetched through `client`.
  explicit AffirmationsTimelineProvider(std::shared_ptr<platform::HTTPClient> client);

  // The stub for now.
  SimpleEntry placeholder(const platform::TimelineProviderContext& context) const;
  // The stub, at once, also when stored data exists.
  void getSnapshot(const platform::TimelineProviderContext& context,
                   const std::function<void(SimpleEntry)>& completion) const;
  // Returns at once; a detached task of its own builds the day's entry (fetching its picture if
  // need be) and calls the completion exactly once, from that task.
  void getTimeline(const platform::TimelineProviderContext& context,
                   const std::function<void(platform::Timeline<SimpleEntry>)>& completion) const;

 private:
  std::shared_ptr<platform::HTTPClient> client_;
};

// The timeline the task builds, on the calling thread; it fails (Timeline::failure) when the
// record has a picture and the network stack cannot be had.
platform::Timeline<SimpleEntry> makeAffirmationsTimeline(platform::HTTPClient& client);

// An affirmation entry for `date`: the record's view model when there is one, else the stub's.
SimpleEntry makeAffirmationEntry(platform::Date date,
                                 const std::optional<WidgetAffirmationModel>& record,
                                 AffirmationImage image = nullptr);

// The stored start of the rotation; the current instant when there is none (never written).
platform::Date firstAffirmationLoadDate();

// The day's index in a list of `count`: local dates from the reference's to today's, wrapped
// into 0...count-1 (also before the reference). None when count < 1.
std::optional<int64_t> affirmationIndex(int64_t count, platform::Date firstLoadDate);

// The stored record for today, or none without a readable, non-empty list.
std::optional<WidgetAffirmationModel> currentAffirmation();

// The next 00:01 local time after now; now + 86400 s when the calendar finds none.
platform::Date nextAffirmationReloadDate();

}  // namespace nivora

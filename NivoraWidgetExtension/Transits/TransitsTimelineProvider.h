#pragma once
// The transits widget's timeline provider: stateless; every request loads one snapshot of the
// shared store, the saved language and the device's zone, and calls its completion exactly once,
// synchronously, before returning. All entries of a timeline share that snapshot.

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "NivoraWidgetExtension/Transits/TransitsWidgetViewModel.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/widgetkit/Timeline.h"

namespace nivora {

class TransitsTimelineProvider {
 public:
  struct Snapshot {
    std::vector<WidgetTransitData> transits;  // in stored order
    int64_t pagerCounter = 0;                 // presses of the pager button; may be negative
    std::string languageCode;                 // for every text
    platform::TimeZone timeZone;              // the device's zone at load time
  };

  // The store's transits and pager counter (empty and 0 when the suite cannot be opened), the
  // saved language and the device's zone. Never fails.
  static Snapshot loadSnapshot();
  // The list under "transitsWidgetData" in stored order; empty when the key holds no data or
  // any element does not decode.
  static std::vector<WidgetTransitData> loadTransits(const platform::UserDefaults& store);

  // The stub for now.
  TransitsWidgetEntry placeholder(const platform::TimelineProviderContext& context) const;
  // The entry for now, or the stub when no transit applies today.
  void getSnapshot(const platform::TimelineProviderContext& context,
                   const std::function<void(TransitsWidgetEntry)>& completion) const;
  // Now and the next six local midnights, each the day's transit at the pager position or the
  // stub; reload at 00:01 of the next local day.
  void getTimeline(
      const platform::TimelineProviderContext& context,
      const std::function<void(platform::Timeline<TransitsWidgetEntry>)>& completion) const;
};

// The entry for `date`: the transit at position counter mod n among the n transits of its day;
// none when the day has none.
std::optional<TransitsWidgetEntry> makeTransitsEntry(
    platform::Date date, const TransitsTimelineProvider::Snapshot& snapshot);

// The sample entry (Saturn retrograde in Pisces until 30 August 2026) in the saved language.
TransitsWidgetEntry makeStubTransitsEntry(platform::Date date);

// The stub's end date: 2026-08-30 00:00:00 UTC.
inline constexpr double kStubTransitEndUnixSeconds = 1788048000;

}  // namespace nivora

#pragma once
// The app intent behind the transits widget's pager button: one press moves every placed transits
// widget on to the next transit of the day by adding one to the pager counter in the shared store.
// The host reloads the widget's timeline after it has run.

#include <string_view>

#include "platform/foundation/Expected.h"

namespace nivora {

struct NextTransitIntent {
  static constexpr std::string_view name = "NextTransitIntent";
  static constexpr std::string_view title = "Next transit";

  // Adds one to "transitsWidgetPagerCounter" in a single atomic step of the store, so presses
  // running at the same time in several processes are all counted. All or nothing: a store that
  // cannot be opened (refused identifier, not a suite, damaged) or written changes nothing and is
  // reported ("nothing was counted: ..."), so the host can say the press was not counted.
  platform::Status perform() const;
};

}  // namespace nivora

#pragma once
// What the main thread's layout engine reports to programs and tests: its log lines, the
// constraints it dropped, and how its last layout pass ended. Main thread only.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform {

class UIView;

// Where the log lines go; standard error by default and after an empty sink.
void setLayoutLogSink(std::function<void(const std::string&)> sink);
// The constraints dropped since the last call (they contradicted required ones), as
// descriptions; emptied by the call.
std::vector<std::string> takeLayoutConflicts();
// Whether the last layout came to rest: frames that no longer change the safe areas and text
// heights they were solved with. One that did not (a feedback loop) logged why.
bool lastLayoutSettled();
// The view whose solved frame was not finite in the last layout (it kept its frame, and one log
// line names it), or empty.
const std::string& lastLayoutOverflow();
// The views the layout passes visited since the program started, by what they did: synced (the
// toolkit's constraints of the view kept in step with it), placed (its frame worked out from the
// solution) and laid out (its layoutSubviews called). For tests and benchmarks that check what a
// relayout touches: counted, never timed.
struct LayoutVisits {
  std::uint64_t synced = 0, placed = 0, laidOut = 0;
};
LayoutVisits layoutVisits();

// The parts of the view's frame ("x", "y", "width", "height") its constraints leave free, in that
// order (see UIView::hasAmbiguousLayout); empty when they fix it. Lays out first.
std::vector<std::string> ambiguousFrameParts(UIView& view);

// The views of a list whose frames their constraints leave free, in the list's order, each with
// the parts left free. The check is bounded in work: where it would cost more than a screen of
// free views does (a layout thousands of views deep whose every view is free), the views past the
// bound are left unchecked and counted. Lays out first.
struct AmbiguousView {
  UIView* view;
  std::vector<std::string> free;
};
struct AmbiguityReport {
  std::vector<AmbiguousView> views;
  std::size_t unchecked = 0;
};
AmbiguityReport findAmbiguousViews(const std::vector<UIView*>& views);

}  // namespace platform

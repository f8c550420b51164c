#pragma once
// What the main thread's layout engine reports to programs and tests: its log lines, the
// constraints it dropped, and how its last layout pass ended. Main thread only.

#include <functional>
#include <string>
#include <vector>

namespace platform {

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

}  // namespace platform

#pragma once
// The widget-bundle runner: the host command line that starts the widget extension the way the
// phone OS would and serves one request per run.
//
//   catalogue
//   placeholder|snapshot|timeline --kind KIND [--family systemSmall|systemMedium]
//   intent NAME          performs the bundle's app intent NAME once and prints {}
//   activity NAME --attributes JSON|@FILE --state JSON|@FILE [--stale]
//                        presents a Live Activity: the values its views derive and the size and
//                        tap targets of every presentation (ActivityPresentation.h)
// The three requests and `activity` draw with --render DIR [--scale 1|2|3] [--device NAME].
// Every command takes --now, --time-zone and --locale. Output is one JSON document on standard
// output. Exit status: 0 served (also with a defined fallback), 1 the request cannot be served
// (reason on standard error), 2 malformed command line.

#include <iosfwd>

#include "platform/widgetkit/WidgetConfiguration.h"

namespace platform {

int runWidgetBundle(const WidgetBundle& bundle, int argc, const char* const* argv,
                    std::ostream& out, std::ostream& err);

// For a program's main: standard streams; an exception that escapes a request is reported as a
// failure (ExitStatus.h) instead of ending the process.
int runWidgetBundle(const WidgetBundle& bundle, int argc, const char* const* argv);

// The catalogue document of a bundle, as `catalogue` prints it.
json::Json catalogueJson(const WidgetBundle& bundle);

}  // namespace platform

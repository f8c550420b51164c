#pragma once
// The `appgroup` command line, the main app's stand-in: writes, reads, deletes and lists the
// values of an app group's key-value suite, the way the main app would store them.
//
//   appgroup write GROUP KEY (--data @FILE | --data-text TEXT | --string S | --integer N
//                             | --double X | --bool true|false | --date ISO-8601)
//   appgroup read GROUP KEY      -> {"type":T,"value":V} (data: "encoding" "utf8" or "base64")
//   appgroup delete GROUP KEY
//   appgroup list GROUP          -> {"group":ID,"keys":[{"key":K,"type":T}...]}
//
// GROUP is an app-group identifier or an alias: "widgets" (NIVORA_WIDGET_APP_GROUP), "push"
// (NIVORA_PUSH_APP_GROUP) or "standard" (the widget extension's own standard store).

#include <ostream>

namespace nivora::tools {

// Runs one command. Output is one line of JSON on `out`; every failure is one line on `err`.
// Returns 0 on success, 1 when the request cannot be served (suite cannot be opened, key absent,
// unreadable @FILE) and 2 for a malformed command line (a typed value that does not parse
// included); an unexpected exception is reported as a failure, never a crash.
int runAppGroup(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

}  // namespace nivora::tools

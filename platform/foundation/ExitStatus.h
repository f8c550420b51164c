#pragma once
// The exit statuses every host and tool ends with, and the guard their entries run in, so that
// each program reports a failure the same way: one line "<program>: <reason>" on the error
// stream and a status a script can tell apart.

#include <functional>
#include <ostream>
#include <string>
#include <string_view>

namespace platform {

enum ExitStatus : int {
  kServed = 0,       // the command did what it was asked
  kCannotServe = 1,  // it could not: the reason is on the error stream
  kMalformed = 2,    // the command line itself is wrong (unknown option, bad value)
};

// The text with each line break made a space: reasons may quote keys, paths or values from
// outside, and a report stays one line.
std::string oneLine(std::string_view text);

// Writes "<program>: <reason>" (one line) to `err` and gives `status`.
int reportFailure(std::ostream& err, std::string_view program, int status, std::string_view reason);

// Runs a command's body and gives its status. Nothing in a body is expected to throw; an
// exception that escapes it anyway is reported as "<program>: unexpected failure: <what>" and
// gives kCannotServe instead of ending the process; running out of memory (std::bad_alloc, e.g.
// under a memory limit) is reported as "<program>: out of memory: …", also with kCannotServe.
int runGuarded(std::string_view program, std::ostream& err, const std::function<int()>& body);

}  // namespace platform

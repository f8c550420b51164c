#pragma once
// The process's standard output as an extension writes to it: whole lines, each written and
// flushed at once, so that lines from different threads never interleave. A host points it at
// another stream for the length of a scope (its tests capture output this way).

#include <iosfwd>
#include <string_view>

namespace platform {

// Writes `line` and a line feed to the current standard output and flushes it. A line feed or
// carriage return inside `line` is written as a space, so that every call is exactly one line
// whatever outside text it quotes.
void printLine(std::string_view line);

// Sends printLine() to `stream` until destroyed, then back to where it went before. Scopes nest;
// the stream must outlive the scope.
class StandardOutputRedirect {
 public:
  explicit StandardOutputRedirect(std::ostream& stream);
  ~StandardOutputRedirect();
  StandardOutputRedirect(const StandardOutputRedirect&) = delete;
  StandardOutputRedirect& operator=(const StandardOutputRedirect&) = delete;

 private:
  std::ostream* previous_;
};

}  // namespace platform

#pragma once
// The process's standard output as an extension writes to it: whole lines, each written and
// flushed at once, so that lines from different threads never interleave. A host points it at
// another stream for the length of a scope (its tests capture output this way).

#include <atomic>
#include <iosfwd>
#include <memory>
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

// Lets a host silence a thread it gave up on: once the gate is closed, printLine() writes nothing
// for a thread inside a scope of the gate, so that nothing it prints can follow what the host
// wrote last. A line being written when the gate closes is written whole first. Copies of a gate
// share one state; closing is permanent.
class StandardOutputGate {
 public:
  StandardOutputGate();
  void close() const;

  // Binds the gate to the calling thread for the lifetime of the scope (innermost wins).
  class Scope {
   public:
    explicit Scope(StandardOutputGate gate);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    std::shared_ptr<bool> previous_;
  };

 private:
  std::shared_ptr<bool> closed_;  // guarded by the output's lock
};

}  // namespace platform

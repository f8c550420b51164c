/*
 * One mutex guards the stream pointer, the writes and the state of the gates, so redirecting or
 * closing waits for a line in progress. The gate a thread is bound to is thread-local and needs no
 * lock.
 */
#include "platform/notifications/StandardOutput.h"

#include <iostream>
#include <mutex>
#include <string>

namespace platform {
namespace {

std::mutex outputMutex;
std::ostream* output = &std::cout;
// The gate bound to this thread, if any.
thread_local std::shared_ptr<bool> threadGate;

}  // namespace

void printLine(std::string_view line) {
  std::string text(line);
  for (char& c : text)
    if (c == '\n' || c == '\r') c = ' ';
  std::lock_guard lock(outputMutex);
  // Tested under the lock that close() takes: once close() has returned, no bound thread can start
  // another line.
  if (threadGate && *threadGate) return;
  *output << text << '\n';
  output->flush();
}

StandardOutputRedirect::StandardOutputRedirect(std::ostream& stream) {
  std::lock_guard lock(outputMutex);
  previous_ = output;
  output = &stream;
}

StandardOutputRedirect::~StandardOutputRedirect() {
  std::lock_guard lock(outputMutex);
  output = previous_;
}

StandardOutputGate::StandardOutputGate() : closed_(std::make_shared<bool>(false)) {}

void StandardOutputGate::close() const {
  std::lock_guard lock(outputMutex);
  *closed_ = true;
}

StandardOutputGate::Scope::Scope(StandardOutputGate gate) : previous_(std::move(threadGate)) {
  // The outer gate waits in previous_, so scopes must end in reverse order on their own thread.
  threadGate = std::move(gate.closed_);
}

StandardOutputGate::Scope::~Scope() { threadGate = std::move(previous_); }

}  // namespace platform

#include "platform/notifications/StandardOutput.h"

#include <iostream>
#include <mutex>
#include <string>

namespace platform {
namespace {

std::mutex outputMutex;
std::ostream* output = &std::cout;

}  // namespace

void printLine(std::string_view line) {
  std::string text(line);
  for (char& c : text)
    if (c == '\n' || c == '\r') c = ' ';
  std::lock_guard lock(outputMutex);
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

}  // namespace platform

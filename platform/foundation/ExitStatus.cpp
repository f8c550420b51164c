#include "platform/foundation/ExitStatus.h"

#include <exception>
#include <new>

namespace platform {

std::string oneLine(std::string_view text) {
  std::string line(text);
  for (char& c : line) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  return line;
}

int reportFailure(std::ostream& err, std::string_view program, int status,
                  std::string_view reason) {
  err << program << ": " << oneLine(reason) << "\n";
  return status;
}

int runGuarded(std::string_view program, std::ostream& err, const std::function<int()>& body) {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    // By now the body's memory is released, so the report itself can be written.
    return reportFailure(err, program, kCannotServe,
                         "out of memory: the request needs more memory than the process may use");
  } catch (const std::exception& e) {
    return reportFailure(err, program, kCannotServe,
                         std::string("unexpected failure: ") + e.what());
  } catch (...) {
    return reportFailure(err, program, kCannotServe, "unexpected failure");
  }
}

}  // namespace platform

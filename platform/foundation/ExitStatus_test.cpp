#include "platform/foundation/ExitStatus.h"

#include <gtest/gtest.h>

#include <new>
#include <sstream>
#include <stdexcept>

namespace platform {
namespace {

TEST(ExitStatus, ReportsOneLineWithTheProgramName) {
  std::ostringstream err;
  EXPECT_EQ(reportFailure(err, "tool", kMalformed, "bad key\r\nnext"), kMalformed);
  EXPECT_EQ(err.str(), "tool: bad key  next\n");
}

TEST(ExitStatus, GuardPassesTheBodysStatusThrough) {
  for (const int status : {kServed, kCannotServe, kMalformed}) {
    std::ostringstream err;
    EXPECT_EQ(runGuarded("tool", err, [&] { return status; }), status);
    EXPECT_EQ(err.str(), "");
  }
}

TEST(ExitStatus, GuardTurnsAnEscapedExceptionIntoAFailure) {
  std::ostringstream err;
  const int status =
      runGuarded("tool", err, []() -> int { throw std::runtime_error("broken\nstate"); });
  EXPECT_EQ(status, kCannotServe);
  EXPECT_EQ(err.str(), "tool: unexpected failure: broken state\n");

  std::ostringstream other;
  EXPECT_EQ(runGuarded("tool", other, []() -> int { throw 7; }), kCannotServe);
  EXPECT_EQ(other.str(), "tool: unexpected failure\n");
}

TEST(ExitStatus, GuardReportsRunningOutOfMemoryAsAFailedRequest) {
  std::ostringstream err;
  EXPECT_EQ(runGuarded("tool", err, []() -> int { throw std::bad_alloc(); }), kCannotServe);
  EXPECT_EQ(err.str(),
            "tool: out of memory: the request needs more memory than the process may use\n");
}

}  // namespace
}  // namespace platform

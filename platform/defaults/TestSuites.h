#pragma once
// What the store's tests share: a fresh root for each test with the suite kSuite on it, and
// other processes of the app group, run as forked children.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/defaults/UserDefaults.h"
#include "platform/foundation/TemporaryDirectory.h"

namespace platform::testing {

inline constexpr const char* kSuite = "group.test";

class SuiteTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(scratch_.ok()); }

  // The suite `identifier` under this test's root; none (having failed the test) when it does
  // not open.
  std::unique_ptr<UserDefaults> openSuite(std::string_view identifier = kSuite) {
    auto suite = UserDefaults::open(root_, identifier);
    EXPECT_TRUE(suite.ok()) << suite.error();
    return suite.ok() ? std::move(*suite) : nullptr;
  }
  std::filesystem::path suiteFile() const { return root_ / kSuite / "defaults.sqlite"; }

  ScopedTemporaryDirectory scratch_{"nivora-defaults"};
  const std::filesystem::path root_ = scratch_.path();
};

// Runs `child(p)` for p = 0 ... count - 1, each in a forked process, all at the same time, and
// gives their exit statuses in that order (-1 for one that could not be started or did not exit).
// A child's return value is its exit status.
template <typename Child>
std::vector<int> inChildren(int count, Child&& child) {
  std::vector<pid_t> pids;
  for (int p = 0; p < count; ++p) {
    const pid_t pid = fork();
    if (pid == 0) _exit(child(p));
    pids.push_back(pid);
  }
  std::vector<int> statuses;
  for (const pid_t pid : pids) {
    int status = 0;
    const bool exited = pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status);
    statuses.push_back(exited ? WEXITSTATUS(status) : -1);
  }
  return statuses;
}

// Runs `child` in one forked process and gives its exit status (-1 when it did not exit).
template <typename Child>
int inChild(Child&& child) {
  return inChildren(1, [&child](int) { return child(); }).front();
}

}  // namespace platform::testing

#pragma once
// What the store's tests share: a fresh root for each test with the suite kSuite on it.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string_view>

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

}  // namespace platform::testing

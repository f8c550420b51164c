#include "platform/defaults/AppGroupContainer.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <string>

#include "platform/defaults/UserDefaults.h"
#include "platform/foundation/ScopedEnvironment.h"
#include "platform/foundation/TemporaryDirectory.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

class AppGroupContainerTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(scratch_.ok()); }

  ScopedTemporaryDirectory scratch_{"nivora-container"};
  const fs::path temporary_ = scratch_.path();
  const fs::path root_ = temporary_ / "root";  // not created: the code under test creates it
};

TEST_F(AppGroupContainerTest, UnsafeIdentifiersAreRefusedEverywhereAndCreateNothing) {
  const std::string unsafe[] = {"",
                                ".",
                                "..",
                                "a/b",
                                "../escape",
                                "/absolute",
                                "a\\b",
                                std::string("nul\0byte", 8),
                                "line\nbreak",
                                "tab\there",
                                "del\x7f",
                                "latin1 caf\xe9",
                                "cut \xc3",
                                "overlong \xc0\xaf",
                                "surrogate \xed\xa0\x80",
                                std::string(256, 'g')};
  for (const std::string& identifier : unsafe) {
    SCOPED_TRACE(::testing::PrintToString(identifier));
    Status checked = checkAppGroupIdentifier(identifier);
    EXPECT_FALSE(checked.ok());
    EXPECT_EQ(checked.error().rfind("cannot be opened: ", 0), 0u) << checked.error();
    auto container = containerURL(root_, identifier);
    ASSERT_FALSE(container.ok());
    EXPECT_EQ(container.error().rfind("cannot be opened: ", 0), 0u) << container.error();
    auto suite = UserDefaults::open(root_, identifier);
    ASSERT_FALSE(suite.ok());
    EXPECT_EQ(suite.error().rfind("cannot be opened: ", 0), 0u) << suite.error();
  }
  EXPECT_FALSE(fs::exists(root_));
  EXPECT_FALSE(fs::exists(temporary_ / "escape"));
}

TEST_F(AppGroupContainerTest, SafeIdentifiersAreAccepted) {
  for (const std::string& identifier :
       {std::string("group.nivora.widgets"), std::string("..hidden"), std::string("a b-c_d"),
        std::string("\xc3\xa9t\xc3\xa9"), std::string(255, 'g')}) {
    SCOPED_TRACE(identifier);
    EXPECT_TRUE(checkAppGroupIdentifier(identifier).ok());
  }
}

TEST_F(AppGroupContainerTest, ContainerIsCreatedUnderTheRootAndSharedWithTheSuite) {
  auto container = containerURL(root_, "group.nivora.widgets");
  ASSERT_TRUE(container.ok()) << container.error();
  EXPECT_EQ(*container, root_ / "group.nivora.widgets");
  EXPECT_TRUE(fs::is_directory(*container));
  EXPECT_TRUE(containerURL(root_, "group.nivora.widgets").ok()) << "an existing folder is fine";

  auto suite = UserDefaults::open(root_, "group.nivora.widgets");
  ASSERT_TRUE(suite.ok()) << suite.error();
  EXPECT_EQ((*suite)->containerDirectory(), *container);
}

TEST_F(AppGroupContainerTest, ContainerPathTakenByAFileFails) {
  fs::create_directories(root_);
  std::ofstream(root_ / "group.file") << "not a folder";
  auto container = containerURL(root_, "group.file");
  ASSERT_FALSE(container.ok());
  EXPECT_EQ(container.error().rfind("cannot be created: ", 0), 0u) << container.error();
}

TEST_F(AppGroupContainerTest, DefaultRootComesFromTheEnvironment) {
  ScopedEnvironment groups("NIVORA_APP_GROUPS_DIR", root_.c_str());
  auto container = containerURL("group.env");
  ASSERT_TRUE(container.ok()) << container.error();
  EXPECT_EQ(*container, root_ / "group.env");
}

}  // namespace
}  // namespace platform

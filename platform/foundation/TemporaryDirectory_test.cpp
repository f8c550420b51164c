#include "platform/foundation/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>

#include "platform/foundation/ScopedEnvironment.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// Sets TMPDIR (or unsets it, for none) for the lifetime of the object.
class ScopedTmpdir {
 public:
  explicit ScopedTmpdir(const std::optional<std::string>& value)
      : variable_("TMPDIR", value ? value->c_str() : nullptr) {}

 private:
  ScopedEnvironment variable_;
};

TEST(TemporaryDirectoryTest, IsTMPDIRWhenItIsADirectory) {
  ScopedTemporaryDirectory scratch("tmpdir-test");
  ASSERT_TRUE(scratch.ok());
  const fs::path file = scratch.path() / "file";
  std::ofstream(file) << "x";
  struct Case {
    std::optional<std::string> tmpdir;
    fs::path expected;
  };
  const Case cases[] = {
      {scratch.path().string(), scratch.path()},
      {(scratch.path() / "missing").string(), "/tmp"},
      {file.string(), "/tmp"},
      {"", "/tmp"},
      {std::nullopt, "/tmp"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tmpdir.value_or("(unset)"));
    ScopedTmpdir env(c.tmpdir);
    EXPECT_EQ(temporaryDirectory(), c.expected);
  }
}

TEST(ScopedTemporaryDirectoryTest, CreatesAFreshDirectoryAndRemovesItWithItsContents) {
  fs::path kept;
  {
    ScopedTemporaryDirectory first;
    ScopedTemporaryDirectory second;
    ASSERT_TRUE(first.ok());
    ASSERT_TRUE(second.ok());
    EXPECT_NE(first.path(), second.path());
    EXPECT_EQ(first.path().parent_path(), temporaryDirectory());
    EXPECT_TRUE(fs::is_directory(first.path()));
    EXPECT_TRUE(fs::is_empty(first.path()));
    fs::create_directories(first.path() / "a" / "b");
    std::ofstream(first.path() / "a" / "b" / "file.png") << "bytes";
    kept = first.path();
  }
  EXPECT_FALSE(fs::exists(kept));
}

TEST(ScopedTemporaryDirectoryTest, PrefixCannotLeaveTheTemporaryDirectory) {
  ScopedTemporaryDirectory directory("../../etc/x y");
  ASSERT_TRUE(directory.ok());
  EXPECT_EQ(directory.path().parent_path(), temporaryDirectory());
  EXPECT_EQ(directory.path().filename().string().rfind(".._.._etc_x_y-", 0), 0u)
      << directory.path();
}

TEST(ScopedTemporaryDirectoryTest, MovingHandsOverOwnership) {
  fs::path kept;
  {
    ScopedTemporaryDirectory target;
    const fs::path replaced = target.path();
    {
      ScopedTemporaryDirectory source;
      kept = source.path();
      target = std::move(source);
    }
    EXPECT_TRUE(fs::is_directory(kept));  // the moved-from object no longer owns it
    EXPECT_EQ(target.path(), kept);
    EXPECT_FALSE(fs::exists(replaced));  // the one it held before is removed at once
    ScopedTemporaryDirectory constructed(std::move(target));
    EXPECT_EQ(constructed.path(), kept);
  }
  EXPECT_FALSE(fs::exists(kept));
}

TEST(ScopedTemporaryDirectoryTest, ParentThatRefusesNewDirectoriesGivesNone) {
  ScopedTmpdir env(std::string("/proc"));  // a directory nobody, not even root, can add to
  ASSERT_EQ(temporaryDirectory(), fs::path("/proc"));
  ScopedTemporaryDirectory directory;
  EXPECT_FALSE(directory.ok());
  EXPECT_TRUE(directory.path().empty());
}

}  // namespace
}  // namespace platform

#include "platform/foundation/AsideFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/foundation/TemporaryDirectory.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

std::string contents(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class AsideFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = temporaryDirectory() / ("aside-test-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(AsideFileTest, WritesTheWholeFileAndReplacesWhatWasThere) {
  const fs::path file = dir_ / "page.html";
  EXPECT_TRUE(writeFileAtomically(file, "first").ok());
  EXPECT_TRUE(writeFileAtomically(file, std::string_view("second, longer")).ok());
  EXPECT_EQ(contents(file), "second, longer");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

// A link planted at the path is replaced, never written through.
TEST_F(AsideFileTest, ALinkAtThePathIsReplacedNotFollowed) {
  const fs::path outside = dir_ / "outside.txt";
  std::ofstream(outside) << "keep me";
  const fs::path file = dir_ / "gallery.json";
  fs::create_symlink(outside, file);
  EXPECT_TRUE(writeFileAtomically(file, "{}").ok());
  EXPECT_FALSE(fs::is_symlink(file));
  EXPECT_EQ(contents(file), "{}");
  EXPECT_EQ(contents(outside), "keep me");
}

TEST_F(AsideFileTest, AFailureGivesItsErrorAndLeavesNothing) {
  EXPECT_EQ(writeFileAtomically(dir_ / "missing" / "file", "x").error(),
            "No such file or directory");
  // A folder in the way: the rename fails and the aside file is removed.
  fs::create_directories(dir_ / "taken" / "inner");
  EXPECT_FALSE(writeFileAtomically(dir_ / "taken", "x").ok());
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

// Only regular files and links are replaced: a named pipe (or a device) at the path stays, whether
// it was there before the write or planted while it ran, and nothing is left beside it.
TEST_F(AsideFileTest, ANamedPipeAtThePathIsNeverReplaced) {
  const fs::path pipe = dir_ / "picture.png";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  EXPECT_EQ(writeFileAtomically(pipe, "x").error(), "not a regular file");
  EXPECT_TRUE(fs::is_fifo(pipe));

  const fs::path late = dir_ / "late.png";
  {
    AsideFile aside(late);
    ASSERT_TRUE(aside.creation().ok());
    ASSERT_EQ(::mkfifo(late.c_str(), 0600), 0);
    EXPECT_EQ(aside.commit().error(), "not a regular file");
  }
  EXPECT_TRUE(fs::is_fifo(late));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 2);
}

}  // namespace
}  // namespace platform

#include "platform/foundation/FileContents.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/foundation/TemporaryDirectory.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
TEST(FileContents, ReadsWholeFilesUpToTheCap) {
  ScopedTemporaryDirectory dir;
  ASSERT_TRUE(dir.ok());
  const std::string bytes("a\0b\xFF", 4);
  std::ofstream(dir.path() / "four", std::ios::binary) << bytes;
  std::ofstream(dir.path() / "empty", std::ios::binary);
  fs::create_directory(dir.path() / "folder");
  fs::create_symlink(dir.path() / "four", dir.path() / "link");

  struct Case {
    const char* name;
    size_t cap;
    const char* failure;  // none: read whole
  };
  const Case cases[] = {
      {"four", 4, nullptr},  {"four", 3, "larger than 3 bytes"}, {"link", 4, nullptr},
      {"empty", 0, nullptr}, {"missing", 4, "no such file"},     {"folder", 4, "no such file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " cap " + std::to_string(c.cap));
    const Expected<std::string> read = readFile(dir.path() / c.name, c.cap);
    if (c.failure) {
      EXPECT_EQ(read.ok() ? "" : read.error(), c.failure);
    } else {
      ASSERT_TRUE(read.ok()) << read.error();
      EXPECT_EQ(*read, std::string(c.name) == "empty" ? "" : bytes);
    }
  }
}

TEST(FileContents, StopsAStreamPastTheCapAcrossBuffers) {
  std::istringstream big(std::string(200 * 1024, 'x'));
  EXPECT_EQ(readStream(big, 150 * 1024).error(), "larger than 153600 bytes");
  std::istringstream exact(std::string(200 * 1024, 'x'));
  const Expected<std::string> read = readStream(exact, 200 * 1024);
  ASSERT_TRUE(read.ok());
  EXPECT_EQ(read->size(), 200u * 1024);
}

}  // namespace
}  // namespace platform

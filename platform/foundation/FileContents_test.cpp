#include "platform/foundation/FileContents.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/foundation/TemporaryDirectory.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using Failure = FileContents::Failure;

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
    Failure failure;
  };
  const Case cases[] = {
      {"four", 4, Failure::none},  {"four", 3, Failure::tooLarge}, {"link", 4, Failure::none},
      {"empty", 0, Failure::none}, {"missing", 4, Failure::open},  {"folder", 4, Failure::open},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " cap " + std::to_string(c.cap));
    const FileContents read = readFile(dir.path() / c.name, c.cap);
    EXPECT_EQ(read.failure, c.failure);
    const bool whole = c.failure == Failure::none && std::string(c.name) != "empty";
    EXPECT_EQ(read.bytes, whole ? bytes : "");
  }
}

TEST(FileContents, StopsAStreamPastTheCapAcrossBuffers) {
  std::istringstream big(std::string(200 * 1024, 'x'));
  EXPECT_EQ(readStream(big, 150 * 1024).failure, Failure::tooLarge);
  std::istringstream exact(std::string(200 * 1024, 'x'));
  const FileContents read = readStream(exact, 200 * 1024);
  ASSERT_TRUE(read.ok());
  EXPECT_EQ(read.bytes.size(), 200u * 1024);
}

}  // namespace
}  // namespace platform

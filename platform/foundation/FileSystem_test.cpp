#include "platform/foundation/FileSystem.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <memory>

#include "platform/foundation/AsideFile.h"
#include "platform/foundation/FaultInjectionFileSystem.h"
#include "platform/foundation/FileContents.h"
#include "platform/foundation/MemoryFileSystem.h"
#include "platform/foundation/TemporaryDirectory.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// Each file system under test, with a folder of its own to work in.
struct RealFiles {
  FileSystem& files() { return realFileSystem(); }
  fs::path root() const { return dir.path(); }
  ScopedTemporaryDirectory dir{"file-system-test"};
};
struct MemoryFiles {
  MemoryFiles() { EXPECT_TRUE(memory.createDirectories(root()).ok()); }
  FileSystem& files() { return memory; }
  static fs::path root() { return "/tmp/memory"; }
  MemoryFileSystem memory;
};
// With no fault chosen, forwards everything.
struct ForwardedFiles {
  ForwardedFiles() { EXPECT_TRUE(memory.createDirectories(root()).ok()); }
  FileSystem& files() { return faults; }
  static fs::path root() { return "/work"; }
  MemoryFileSystem memory;
  FaultInjectionFileSystem faults{memory};
};

template <typename Files>
class FileSystemContract : public ::testing::Test {
 protected:
  FileSystem& files() { return fixture_.files(); }
  fs::path at(const char* name) const { return fixture_.root() / name; }
  std::vector<std::string> names(const fs::path& folder) {
    std::vector<std::string> found;
    if (const auto listed = files().list(folder)) {
      for (const fs::path& path : *listed) found.push_back(path.filename().string());
    }
    std::sort(found.begin(), found.end());
    return found;
  }
  Files fixture_;
};

using Implementations = ::testing::Types<RealFiles, MemoryFiles, ForwardedFiles>;
TYPED_TEST_SUITE(FileSystemContract, Implementations);

TYPED_TEST(FileSystemContract, ReadsBackWhatWasWrittenWithinItsBound) {
  FileSystem& files = this->files();
  const std::string bytes("a\0b\xFF", 4);
  ASSERT_TRUE(writeFileAtomically(this->at("four"), bytes, files).ok());
  ASSERT_TRUE(writeFileAtomically(this->at("empty"), "", files).ok());
  ASSERT_TRUE(files.createDirectories(this->at("folder")).ok());
  const struct {
    const char* name;
    size_t bound;
    const char* failure;  // none: `bytes` read whole, or nothing for "empty"
  } cases[] = {
      {"four", 4, nullptr},  {"four", 1000, nullptr},        {"four", 3, "larger than 3 bytes"},
      {"empty", 0, nullptr}, {"missing", 4, "no such file"}, {"folder", 4, "no such file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " within " + std::to_string(c.bound));
    const Expected<std::string> read = files.readFile(this->at(c.name), c.bound);
    if (c.failure) {
      EXPECT_EQ(read.ok() ? "read" : read.error(), c.failure);
    } else {
      ASSERT_TRUE(read.ok()) << read.error();
      EXPECT_EQ(*read, std::string(c.name) == "empty" ? "" : bytes);
    }
  }
  const std::optional<FileStatus> four = files.status(this->at("four"), FollowLinks::yes);
  ASSERT_TRUE(four);
  EXPECT_EQ(four->type, FileType::regular);
  EXPECT_EQ(four->size, 4u);
  EXPECT_EQ(files.status(this->at("folder"), FollowLinks::no)->type, FileType::folder);
  EXPECT_EQ(files.status(this->at("missing"), FollowLinks::no), std::nullopt);
}

// The aside file shows beside the final one only while it is written; a writer given up, or a
// write or commit that fails, leaves the file as it was and nothing beside it.
TYPED_TEST(FileSystemContract, AnUnfinishedWriteLeavesTheFileAsItWasAndNothingBeside) {
  FaultInjectionFileSystem faults(this->files());
  const fs::path file = this->at("page");
  ASSERT_TRUE(writeFileAtomically(file, "before", faults).ok());
  {
    AsideFile aside(file, faults);
    ASSERT_TRUE(aside.creation().ok()) << aside.creation().error();
    ASSERT_TRUE(aside.write(std::span<const uint8_t>()).ok());
    EXPECT_EQ(this->names(this->fixture_.root()).size(), 2u);
  }
  const struct {
    FileCall call;
    int error;
  } cases[] = {{FileCall::writeAside, EACCES}, {FileCall::write, ENOSPC}, {FileCall::commit, EIO}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.call));
    faults.fail(c.call, c.error);
    EXPECT_EQ(writeFileAtomically(file, "after", faults).error(), fileError(c.error).message);
    faults.clear();
    EXPECT_EQ(*this->files().readFile(file, 100), "before");
    EXPECT_EQ(this->names(this->fixture_.root()), std::vector<std::string>{"page"});
  }
  ASSERT_TRUE(writeFileAtomically(file, "after", faults).ok());
  EXPECT_EQ(*this->files().readFile(file, 100), "after");
}

TYPED_TEST(FileSystemContract, AFolderAtTheTargetIsNotARegularFileAndStays) {
  FileSystem& files = this->files();
  const fs::path taken = this->at("taken");
  ASSERT_TRUE(files.createDirectories(taken / "inner").ok());
  EXPECT_EQ(writeFileAtomically(taken, "x", files).error(), kNotARegularFile);
  // Planted while the file was written.
  const fs::path late = this->at("late");
  {
    AsideFile aside(late, files);
    ASSERT_TRUE(aside.creation().ok());
    ASSERT_TRUE(files.createDirectories(late).ok());
    EXPECT_EQ(aside.commit().error(), kNotARegularFile);
  }
  EXPECT_EQ(files.status(late, FollowLinks::no)->type, FileType::folder);
  EXPECT_EQ(this->names(this->fixture_.root()), (std::vector<std::string>{"late", "taken"}));
}

TYPED_TEST(FileSystemContract, FoldersAreMadeListedAndRemovedWhenEmpty) {
  FileSystem& files = this->files();
  const fs::path folder = this->at("a") / "b" / "c";
  ASSERT_TRUE(files.createDirectories(folder).ok());
  ASSERT_TRUE(files.createDirectories(folder).ok());  // already there
  ASSERT_TRUE(writeFileAtomically(folder / "one", "1", files).ok());
  ASSERT_TRUE(writeFileAtomically(folder / "two", "22", files).ok());
  EXPECT_EQ(this->names(folder), (std::vector<std::string>{"one", "two"}));
  EXPECT_EQ(this->names(this->at("a")), std::vector<std::string>{"b"});
  // A file in the way of a folder, a missing parent, a folder not empty.
  EXPECT_FALSE(files.createDirectories(folder / "one" / "deeper").ok());
  EXPECT_EQ(writeFileAtomically(this->at("none") / "file", "x", files).error(),
            fileError(ENOENT).message);
  EXPECT_FALSE(files.list(folder / "one").ok());
  EXPECT_FALSE(files.remove(folder).ok());
  EXPECT_TRUE(files.remove(folder / "one").ok());
  EXPECT_EQ(files.remove(folder / "one").error(), fileError(ENOENT).message);
  EXPECT_TRUE(files.remove(folder / "two").ok());
  EXPECT_TRUE(files.remove(folder).ok());
  EXPECT_EQ(this->names(this->at("a") / "b"), std::vector<std::string>{});
}

// Faults chosen by path: only the calls on what is under the folder fail.
TYPED_TEST(FileSystemContract, AFaultCanBeLimitedToAFolder) {
  FaultInjectionFileSystem faults(this->files());
  ASSERT_TRUE(faults.createDirectories(this->at("cache")).ok());
  ASSERT_TRUE(writeFileAtomically(this->at("cache") / "picture", "p", faults).ok());
  ASSERT_TRUE(writeFileAtomically(this->at("cached"), "q", faults).ok());
  faults.fail(FileCall::readFile, EIO, this->at("cache"));
  EXPECT_EQ(faults.readFile(this->at("cache") / "picture", 10).error(), "Input/output error");
  EXPECT_EQ(*faults.readFile(this->at("cached"), 10), "q");
  EXPECT_EQ(faults.calls(FileCall::readFile), 2u);
  // The current file system is the one a scope names, and again the real one after it.
  {
    ScopedFileSystem scoped(faults);
    EXPECT_EQ(&currentFileSystem(), &faults);
    EXPECT_FALSE(readFile(this->at("cache") / "picture", 10).ok());
  }
  EXPECT_EQ(&currentFileSystem(), &realFileSystem());
}

// What only the disk has: links and named pipes.
TEST(RealFileSystem, ANamedPipeIsNeitherReadNorReplacedAndALinkIsReplaced) {
  ScopedTemporaryDirectory dir("file-system-test");
  ASSERT_TRUE(dir.ok());
  FileSystem& files = realFileSystem();
  const fs::path pipe = dir.path() / "pipe";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  EXPECT_EQ(files.readFile(pipe, 10).error(), kNoSuchFile);  // never waited on
  EXPECT_EQ(writeFileAtomically(pipe, "x", files).error(), kNotARegularFile);
  EXPECT_EQ(files.status(pipe, FollowLinks::no)->type, FileType::other);

  const fs::path target = dir.path() / "target", link = dir.path() / "link";
  ASSERT_TRUE(writeFileAtomically(target, "kept", files).ok());
  fs::create_symlink(target, link);
  EXPECT_EQ(files.status(link, FollowLinks::no)->type, FileType::link);
  EXPECT_EQ(*files.readFile(link, 10), "kept");
  ASSERT_TRUE(writeFileAtomically(link, "new", files).ok());
  EXPECT_EQ(files.status(link, FollowLinks::no)->type, FileType::regular);
  EXPECT_EQ(*files.readFile(target, 10), "kept");
}

}  // namespace
}  // namespace platform

#include "platform/foundation/FileWatcher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <thread>

#include "platform/foundation/TemporaryDirectory.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using Kind = FileChange::Kind;

// Whether `changes` hold one for `path` of `kind`.
bool has(const std::vector<FileChange>& changes, const fs::path& path, Kind kind) {
  return std::any_of(changes.begin(), changes.end(), [&](const FileChange& change) {
    return change.path == path && change.kind == kind;
  });
}

// The changes arriving within a second (the kernel hands them over at once; the bound is for a
// loaded machine).
std::vector<FileChange> changesAfter(FileWatcher& watcher) {
  std::vector<FileChange> all;
  for (int i = 0; i < 10; ++i) {
    std::vector<FileChange> more = watcher.wait(std::chrono::milliseconds(100));
    all.insert(all.end(), more.begin(), more.end());
    if (!all.empty() && more.empty()) break;
  }
  return all;
}

class FileWatcherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.ok());
    auto made = FileWatcher::make();
    ASSERT_TRUE(made) << made.error();
    watcher_ = std::move(*made);
  }
  ScopedTemporaryDirectory folder_{"file-watcher"};
  std::unique_ptr<FileWatcher> watcher_;
};

TEST_F(FileWatcherTest, ReportsWhatIsMadeWrittenAndRemoved) {
  ASSERT_TRUE(watcher_->watch(folder_.path(), FileWatcher::Depth::folder).ok());
  const fs::path file = folder_.path() / "store.sqlite";
  std::ofstream(file) << "rows";
  std::vector<FileChange> changes = changesAfter(*watcher_);
  EXPECT_TRUE(has(changes, file, Kind::created));
  EXPECT_TRUE(has(changes, file, Kind::modified));
  EXPECT_TRUE(has(changes, file, Kind::written));

  fs::rename(file, folder_.path() / "moved");
  fs::remove(folder_.path() / "moved");
  changes = changesAfter(*watcher_);
  EXPECT_TRUE(has(changes, file, Kind::removed));
  EXPECT_TRUE(has(changes, folder_.path() / "moved", Kind::created));
  EXPECT_TRUE(has(changes, folder_.path() / "moved", Kind::removed));
}

TEST_F(FileWatcherTest, ARecursiveWatchFollowsFoldersMadeLater) {
  fs::create_directories(folder_.path() / "a" / "b");
  ASSERT_TRUE(watcher_->watch(folder_.path(), FileWatcher::Depth::recursive).ok());
  std::ofstream(folder_.path() / "a" / "b" / "old") << "x";
  EXPECT_TRUE(has(changesAfter(*watcher_), folder_.path() / "a" / "b" / "old", Kind::created));

  // A folder made with something already in it: both are reported, and the folder is watched.
  const fs::path scratch = folder_.path() / ".." / (folder_.path().filename().string() + "-new");
  fs::create_directories(scratch);
  std::ofstream(scratch / "inside") << "x";
  fs::rename(scratch, folder_.path() / "new");
  std::vector<FileChange> changes = changesAfter(*watcher_);
  EXPECT_TRUE(has(changes, folder_.path() / "new", Kind::created));
  EXPECT_TRUE(has(changes, folder_.path() / "new" / "inside", Kind::created));
  std::ofstream(folder_.path() / "new" / "later") << "x";
  EXPECT_TRUE(has(changesAfter(*watcher_), folder_.path() / "new" / "later", Kind::created));

  // Only what is below a plain watch's own folder is reported.
  ScopedTemporaryDirectory other("file-watcher-plain");
  fs::create_directories(other.path() / "sub");
  ASSERT_TRUE(watcher_->watch(other.path(), FileWatcher::Depth::folder).ok());
  std::ofstream(other.path() / "sub" / "deep") << "x";
  EXPECT_TRUE(changesAfter(*watcher_).empty());
}

TEST_F(FileWatcherTest, WaitEndsOnItsTimeOutOrWhenWoken) {
  ASSERT_TRUE(watcher_->watch(folder_.path(), FileWatcher::Depth::folder).ok());
  EXPECT_TRUE(watcher_->wait(std::chrono::milliseconds(10)).empty());
  std::thread waker([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    watcher_->wake();
  });
  // Woken long before its hour is up.
  EXPECT_TRUE(watcher_->wait(std::chrono::hours(1)).empty());
  waker.join();
}

TEST_F(FileWatcherTest, WatchingWhatIsNoFolderFails) {
  const fs::path file = folder_.path() / "file";
  std::ofstream(file) << "x";
  for (const fs::path& path : {file, folder_.path() / "missing"}) {
    const Status watched = watcher_->watch(path, FileWatcher::Depth::recursive);
    EXPECT_FALSE(watched.ok()) << path;
    EXPECT_NE(watched.error().find("not a folder"), std::string::npos) << watched.error();
  }
}

}  // namespace
}  // namespace platform

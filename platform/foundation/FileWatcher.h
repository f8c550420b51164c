#pragma once
// Tells a program when files under chosen folders change (Linux inotify): for a tool that redraws
// what a changed file decides, such as the gallery's live preview. A recursive watch covers the
// folders below the watched one too, including those made later.
//
//   auto watcher = platform::FileWatcher::make();
//   (void)(*watcher)->watch(storeFolder, platform::FileWatcher::Depth::recursive);
//   for (const platform::FileChange& change : (*watcher)->wait(std::chrono::seconds(1))) ...
//
// The kernel queues changes between waits; when its queue overflows, the watched folders
// themselves are reported changed (kind `lost`), so nothing is missed silently. Thread-safety:
// watch() and wait() belong to one thread; wake() may come from any thread.

#include <filesystem>
#include <memory>
#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/foundation/Expected.h"

namespace platform {

struct FileChange {
  enum class Kind {
    modified,  // bytes written
    written,   // closed after being opened for writing (written or not)
    created,   // made, or moved in
    removed,   // removed, or moved out
    lost,      // changes were dropped: `path` is a watched folder, anything in it may have changed
  };
  std::filesystem::path path;
  Kind kind;
};

class FileWatcher {
 public:
  enum class Depth { folder, recursive };

  // Fails when the kernel refuses a watcher (its per-user limit).
  static Expected<std::unique_ptr<FileWatcher>> make();
  virtual ~FileWatcher() = default;

  // Starts watching `folder`: what is made, changed, moved or removed in it (and below it, for
  // `recursive`). A folder that does not exist is an error.
  virtual Status watch(const std::filesystem::path& folder, Depth depth) = 0;

  // The changes since the last wait, in the order they came; waits up to `timeout` for the first
  // when there are none yet. Empty when the time ran out or wake() was called.
  virtual std::vector<FileChange> wait(Duration timeout) = 0;

  // Makes a waiting (or the next) wait() return at once.
  virtual void wake() = 0;
};

}  // namespace platform

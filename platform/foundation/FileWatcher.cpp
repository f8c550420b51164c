#include "platform/foundation/FileWatcher.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <map>
#include <string>

namespace platform {

namespace {

constexpr uint32_t kEvents = IN_MODIFY | IN_CLOSE_WRITE | IN_CREATE | IN_DELETE | IN_MOVED_FROM |
                             IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

class InotifyWatcher final : public FileWatcher {
 public:
  InotifyWatcher(int inotify, int wakeup) : inotify_(inotify), wakeup_(wakeup) {}
  ~InotifyWatcher() override {
    ::close(inotify_);
    ::close(wakeup_);
  }
  InotifyWatcher(const InotifyWatcher&) = delete;
  InotifyWatcher& operator=(const InotifyWatcher&) = delete;

  Status watch(const std::filesystem::path& folder, Depth depth) override {
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error))
      return Error{folder.string() + ": not a folder"};
    if (Status added = add(folder, depth == Depth::recursive); !added) return added;
    roots_.push_back(folder);
    if (depth == Depth::recursive) {
      for (auto it = std::filesystem::recursive_directory_iterator(
               folder, std::filesystem::directory_options::skip_permission_denied, error);
           !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        if (it->is_directory(error) && !it->is_symlink(error)) (void)add(it->path(), true);
      }
    }
    return Status::success();
  }

  std::vector<FileChange> wait(Duration timeout) override {
    std::vector<FileChange> changes = read();
    if (!changes.empty()) return changes;
    pollfd fds[2] = {{inotify_, POLLIN, 0}, {wakeup_, POLLIN, 0}};
    const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(timeout).count();
    const int timeoutMs =
        static_cast<int>(std::clamp<long long>(millis, 0, std::numeric_limits<int>::max()));
    if (::poll(fds, 2, timeoutMs) <= 0) return {};
    if (fds[1].revents & POLLIN) {
      uint64_t count = 0;
      (void)!::read(wakeup_, &count, sizeof count);
    }
    return read();
  }

  void wake() override {
    const uint64_t one = 1;
    (void)!::write(wakeup_, &one, sizeof one);
  }

 private:
  struct Watched {
    std::filesystem::path folder;
    bool recursive;
  };

  Status add(const std::filesystem::path& folder, bool recursive) {
    const int descriptor = ::inotify_add_watch(inotify_, folder.c_str(), kEvents);
    if (descriptor < 0) return Error{folder.string() + ": " + std::strerror(errno)};
    watched_[descriptor] = {folder, recursive};
    return Status::success();
  }

  // Everything the kernel has queued, without waiting.
  std::vector<FileChange> read() {
    std::vector<FileChange> changes;
    alignas(inotify_event) char buffer[64 * 1024];
    for (;;) {
      const ssize_t length = ::read(inotify_, buffer, sizeof buffer);
      if (length <= 0) break;
      for (ssize_t at = 0; at < length;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        take(*event, changes);
      }
    }
    return changes;
  }

  void take(const inotify_event& event, std::vector<FileChange>& changes) {
    if (event.mask & IN_Q_OVERFLOW) {
      for (const std::filesystem::path& root : roots_)
        changes.push_back({root, FileChange::Kind::lost});
      return;
    }
    const auto found = watched_.find(event.wd);
    if (found == watched_.end()) return;
    if (event.mask & IN_IGNORED) {
      watched_.erase(found);
      return;
    }
    const Watched watched = found->second;
    const std::filesystem::path path = event.len > 0 ? watched.folder / event.name : watched.folder;
    FileChange::Kind kind = FileChange::Kind::modified;
    if (event.mask & (IN_CREATE | IN_MOVED_TO)) {
      kind = FileChange::Kind::created;
      // A folder made under a recursive watch is watched too, and what it already holds counts
      // as made.
      if ((event.mask & IN_ISDIR) && watched.recursive) {
        (void)add(path, true);
        std::error_code error;
        for (auto it = std::filesystem::recursive_directory_iterator(path, error);
             !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
          if (it->is_directory(error)) (void)add(it->path(), true);
          changes.push_back({it->path(), FileChange::Kind::created});
        }
      }
    } else if (event.mask & (IN_DELETE | IN_MOVED_FROM | IN_DELETE_SELF | IN_MOVE_SELF)) {
      kind = FileChange::Kind::removed;
    } else if (event.mask & IN_CLOSE_WRITE) {
      kind = FileChange::Kind::written;
    }
    changes.push_back({path, kind});
  }

  int inotify_;
  int wakeup_;
  std::map<int, Watched> watched_;
  std::vector<std::filesystem::path> roots_;
};

}  // namespace

Expected<std::unique_ptr<FileWatcher>> FileWatcher::make() {
  const int inotify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (inotify < 0) return Error{std::string("cannot watch files: ") + std::strerror(errno)};
  const int wakeup = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (wakeup < 0) {
    ::close(inotify);
    return Error{std::string("cannot watch files: ") + std::strerror(errno)};
  }
  return std::unique_ptr<FileWatcher>(std::make_unique<InotifyWatcher>(inotify, wakeup));
}

}  // namespace platform

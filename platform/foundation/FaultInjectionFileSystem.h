#pragma once
// A FileSystem that forwards every call to another one, except those a test chose to fail:
//
//   FaultInjectionFileSystem faults(realFileSystem());
//   faults.fail(FileCall::write, ENOSPC);                 // every write: a full disk
//   faults.fail(FileCall::readFile, EIO, cacheFolder);    // reads of what is under cacheFolder
//   ScopedFileSystem scoped(faults);
//
// A fault is a function run in place of the call with the call's path (an aside file's calls
// carry its final path): it may return an error (the call then fails with it and never reaches
// the file system below) or none (the call is forwarded). A failed status() gives none.
//
// Thread-safety: as every FileSystem; faults may be changed while files are in use.

#include <array>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>

#include "platform/foundation/FileSystem.h"

namespace platform {

enum class FileCall {
  readFile,
  writeAside,
  write,
  commit,
  createDirectories,
  list,
  status,
  remove,
  count
};

class FaultInjectionFileSystem final : public FileSystem {
 public:
  using Fault = std::function<std::optional<Error>(const std::filesystem::path& path)>;

  explicit FaultInjectionFileSystem(FileSystem& target) : target_(target) {}
  FaultInjectionFileSystem(const FaultInjectionFileSystem&) = delete;
  FaultInjectionFileSystem& operator=(const FaultInjectionFileSystem&) = delete;

  // Runs `fault` before every later call of that kind until cleared or replaced.
  void inject(FileCall call, Fault fault);
  // Makes every later call of that kind fail with the errno value `error`; with `under`, only
  // the calls on that path or on a path inside it.
  void fail(FileCall call, int error, std::filesystem::path under = {});
  // Forwards every call again.
  void clear();
  // How many calls of that kind were made (failed ones included).
  size_t calls(FileCall call) const;

  Expected<std::string> readFile(const std::filesystem::path& file, size_t maxBytes) override;
  Expected<std::unique_ptr<AsideFileWriter>> writeAside(const std::filesystem::path& file) override;
  Status createDirectories(const std::filesystem::path& folder) override;
  Expected<std::vector<std::filesystem::path>> list(const std::filesystem::path& folder) override;
  std::optional<FileStatus> status(const std::filesystem::path& path, FollowLinks follow) override;
  Status remove(const std::filesystem::path& path) override;

  // For the aside files of this file system: counts the call and gives the error of its fault,
  // if any.
  std::optional<Error> enter(FileCall call, const std::filesystem::path& path);

 private:
  FileSystem& target_;
  mutable std::mutex mutex_;
  std::array<Fault, static_cast<size_t>(FileCall::count)> faults_;
  std::array<size_t, static_cast<size_t>(FileCall::count)> calls_{};
};

}  // namespace platform

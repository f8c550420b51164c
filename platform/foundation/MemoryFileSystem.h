#pragma once
// Files held in memory, for tests: folders and regular files under one root folder "/" (a
// relative path is taken from it), no links. Nothing touches the disk. Aside files show in their
// folder while they are written, as on the disk, under the name "." + the file's name + a suffix.
// Thread-safety: as every FileSystem.

#include <filesystem>
#include <map>
#include <mutex>
#include <string>

#include "platform/foundation/FileSystem.h"

namespace platform {

class MemoryFileSystem final : public FileSystem {
 public:
  MemoryFileSystem() = default;
  MemoryFileSystem(const MemoryFileSystem&) = delete;
  MemoryFileSystem& operator=(const MemoryFileSystem&) = delete;

  Expected<std::string> readFile(const std::filesystem::path& file, size_t maxBytes) override;
  Expected<std::unique_ptr<AsideFileWriter>> writeAside(const std::filesystem::path& file) override;
  Status createDirectories(const std::filesystem::path& folder) override;
  Expected<std::vector<std::filesystem::path>> list(const std::filesystem::path& folder) override;
  std::optional<FileStatus> status(const std::filesystem::path& path, FollowLinks follow) override;
  Status remove(const std::filesystem::path& path) override;

 private:
  class Writer;
  struct Node {
    bool folder = false;
    std::string bytes;
    std::filesystem::file_time_type modified;
  };
  // The node of `key` (see keyOf), none when absent; the root is always a folder.
  const Node* find(const std::string& key) const;
  // Errors of making something at `key`: its folder must be there.
  std::optional<Error> parentMissing(const std::string& key) const;

  std::mutex mutex_;
  std::map<std::string, Node> nodes_;  // by keyOf(path)
  unsigned long asideCount_ = 0;
};

}  // namespace platform

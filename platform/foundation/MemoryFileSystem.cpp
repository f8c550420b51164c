#include "platform/foundation/MemoryFileSystem.h"

#include <cerrno>

namespace platform {
namespace {

namespace fs = std::filesystem;

// The node's name in the map: the absolute, normal path without a trailing separator; "" is the
// root.
std::string keyOf(const fs::path& path) {
  std::string key = ("/" / path).lexically_normal().generic_string();
  while (!key.empty() && key.back() == '/') key.pop_back();
  return key;
}

std::string parentOf(const std::string& key) {
  const size_t slash = key.rfind('/');
  return slash == std::string::npos ? std::string() : key.substr(0, slash);
}

Error notARegularFile() { return Error{std::string(kNotARegularFile)}; }

}  // namespace

class MemoryFileSystem::Writer final : public AsideFileWriter {
 public:
  Writer(MemoryFileSystem& files, std::string aside, std::string file)
      : files_(files), aside_(std::move(aside)), file_(std::move(file)) {}
  ~Writer() override {
    if (committed_) return;
    std::lock_guard lock(files_.mutex_);
    files_.nodes_.erase(aside_);
  }

  Status write(std::span<const uint8_t> bytes) override {
    std::lock_guard lock(files_.mutex_);
    const auto found = files_.nodes_.find(aside_);
    if (committed_ || found == files_.nodes_.end()) return fileError(EBADF);
    found->second.bytes.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    found->second.modified = fs::file_time_type::clock::now();
    return {};
  }

  Status commit() override {
    std::lock_guard lock(files_.mutex_);
    const auto found = files_.nodes_.find(aside_);
    if (committed_ || found == files_.nodes_.end()) return fileError(EBADF);
    if (const Node* target = files_.find(file_); target && target->folder) return notARegularFile();
    if (std::optional<Error> error = files_.parentMissing(file_)) return std::move(*error);
    Node node = std::move(found->second);
    files_.nodes_.erase(found);
    files_.nodes_[file_] = std::move(node);
    committed_ = true;
    return {};
  }

 private:
  MemoryFileSystem& files_;
  const std::string aside_, file_;
  bool committed_ = false;
};

const MemoryFileSystem::Node* MemoryFileSystem::find(const std::string& key) const {
  static const Node root{.folder = true, .bytes = {}, .modified = {}};
  if (key.empty()) return &root;
  const auto found = nodes_.find(key);
  return found == nodes_.end() ? nullptr : &found->second;
}

std::optional<Error> MemoryFileSystem::parentMissing(const std::string& key) const {
  const Node* parent = find(parentOf(key));
  if (!parent) return fileError(ENOENT);
  if (!parent->folder) return fileError(ENOTDIR);
  return std::nullopt;
}

Expected<std::string> MemoryFileSystem::readFile(const fs::path& file, size_t maxBytes) {
  std::lock_guard lock(mutex_);
  const Node* node = find(keyOf(file));
  if (!node || node->folder) return Error{std::string(kNoSuchFile)};
  if (node->bytes.size() > maxBytes) return Error{largerThan(maxBytes)};
  return node->bytes;
}

Expected<std::unique_ptr<AsideFileWriter>> MemoryFileSystem::writeAside(const fs::path& file) {
  std::lock_guard lock(mutex_);
  const std::string key = keyOf(file);
  if (const Node* target = find(key); key.empty() || (target && target->folder))
    return notARegularFile();
  if (std::optional<Error> error = parentMissing(key)) return std::move(*error);
  const std::string aside = parentOf(key) + "/." + fs::path(key).filename().string() + "." +
                            std::to_string(++asideCount_);
  nodes_[aside] = Node{.folder = false, .bytes = {}, .modified = fs::file_time_type::clock::now()};
  return std::unique_ptr<AsideFileWriter>(std::make_unique<Writer>(*this, aside, key));
}

Status MemoryFileSystem::createDirectories(const fs::path& folder) {
  std::lock_guard lock(mutex_);
  std::string key;
  for (const fs::path& part : fs::path(keyOf(folder)).relative_path()) {
    key += "/" + part.string();
    if (const Node* node = find(key)) {
      if (!node->folder) return fileError(ENOTDIR);
      continue;
    }
    nodes_[key] = Node{.folder = true, .bytes = {}, .modified = fs::file_time_type::clock::now()};
  }
  return {};
}

Expected<std::vector<fs::path>> MemoryFileSystem::list(const fs::path& folder) {
  std::lock_guard lock(mutex_);
  const std::string key = keyOf(folder);
  const Node* node = find(key);
  if (!node) return fileError(ENOENT);
  if (!node->folder) return fileError(ENOTDIR);
  std::vector<fs::path> paths;
  const std::string prefix = key + "/";
  for (auto it = nodes_.lower_bound(prefix); it != nodes_.end() && it->first.starts_with(prefix);
       ++it) {
    if (it->first.find('/', prefix.size()) == std::string::npos) paths.push_back(it->first);
  }
  return paths;
}

std::optional<FileStatus> MemoryFileSystem::status(const fs::path& path, FollowLinks) {
  std::lock_guard lock(mutex_);
  const Node* node = find(keyOf(path));
  if (!node) return std::nullopt;
  return FileStatus{.type = node->folder ? FileType::folder : FileType::regular,
                    .size = node->folder ? 0 : node->bytes.size(),
                    .modified = node->modified};
}

Status MemoryFileSystem::remove(const fs::path& path) {
  std::lock_guard lock(mutex_);
  const std::string key = keyOf(path);
  if (key.empty()) return fileError(EBUSY);
  const auto found = nodes_.find(key);
  if (found == nodes_.end()) return fileError(ENOENT);
  if (const auto child = nodes_.lower_bound(key + "/");
      child != nodes_.end() && child->first.starts_with(key + "/"))
    return fileError(ENOTEMPTY);
  nodes_.erase(found);
  return {};
}

}  // namespace platform

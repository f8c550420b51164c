#include "platform/foundation/FaultInjectionFileSystem.h"

#include <utility>

namespace platform {
namespace {

namespace fs = std::filesystem;

// Whether `path` is `folder` or inside it, by their names alone.
bool inside(const fs::path& path, const fs::path& folder) {
  const fs::path a = path.lexically_normal(), b = folder.lexically_normal();
  auto ai = a.begin();
  for (auto bi = b.begin(); bi != b.end(); ++bi, ++ai) {
    if (bi->empty()) continue;  // a trailing separator
    if (ai == a.end() || *ai != *bi) return false;
  }
  return true;
}

class FaultInjectionAsideFileWriter final : public AsideFileWriter {
 public:
  FaultInjectionAsideFileWriter(FaultInjectionFileSystem& files,
                                std::unique_ptr<AsideFileWriter> target, fs::path file)
      : files_(files), target_(std::move(target)), file_(std::move(file)) {}

  Status write(std::span<const uint8_t> bytes) override {
    if (auto error = files_.enter(FileCall::write, file_)) return std::move(*error);
    return target_->write(bytes);
  }
  Status commit() override {
    if (auto error = files_.enter(FileCall::commit, file_)) return std::move(*error);
    return target_->commit();
  }

 private:
  FaultInjectionFileSystem& files_;
  const std::unique_ptr<AsideFileWriter> target_;
  const fs::path file_;
};

}  // namespace

void FaultInjectionFileSystem::inject(FileCall call, Fault fault) {
  std::lock_guard lock(mutex_);
  faults_[static_cast<size_t>(call)] = std::move(fault);
}

void FaultInjectionFileSystem::fail(FileCall call, int error, fs::path under) {
  inject(call, [error, under = std::move(under)](const fs::path& path) -> std::optional<Error> {
    if (!under.empty() && !inside(path, under)) return std::nullopt;
    return fileError(error);
  });
}

void FaultInjectionFileSystem::clear() {
  std::lock_guard lock(mutex_);
  for (Fault& fault : faults_) fault = nullptr;
}

size_t FaultInjectionFileSystem::calls(FileCall call) const {
  std::lock_guard lock(mutex_);
  return calls_[static_cast<size_t>(call)];
}

std::optional<Error> FaultInjectionFileSystem::enter(FileCall call, const fs::path& path) {
  Fault fault;
  {
    std::lock_guard lock(mutex_);
    ++calls_[static_cast<size_t>(call)];
    fault = faults_[static_cast<size_t>(call)];
  }
  // Run outside the lock: a fault may call back into the file system.
  return fault ? fault(path) : std::nullopt;
}

Expected<std::string> FaultInjectionFileSystem::readFile(const fs::path& file, size_t maxBytes) {
  if (auto error = enter(FileCall::readFile, file)) return std::move(*error);
  return target_.readFile(file, maxBytes);
}

Expected<std::unique_ptr<AsideFileWriter>> FaultInjectionFileSystem::writeAside(
    const fs::path& file) {
  if (auto error = enter(FileCall::writeAside, file)) return std::move(*error);
  Expected<std::unique_ptr<AsideFileWriter>> target = target_.writeAside(file);
  if (!target) return Error{target.error()};
  return std::unique_ptr<AsideFileWriter>(
      std::make_unique<FaultInjectionAsideFileWriter>(*this, std::move(*target), file));
}

Status FaultInjectionFileSystem::createDirectories(const fs::path& folder) {
  if (auto error = enter(FileCall::createDirectories, folder)) return std::move(*error);
  return target_.createDirectories(folder);
}

Expected<std::vector<fs::path>> FaultInjectionFileSystem::list(const fs::path& folder) {
  if (auto error = enter(FileCall::list, folder)) return std::move(*error);
  return target_.list(folder);
}

std::optional<FileStatus> FaultInjectionFileSystem::status(const fs::path& path,
                                                           FollowLinks follow) {
  if (enter(FileCall::status, path)) return std::nullopt;
  return target_.status(path, follow);
}

Status FaultInjectionFileSystem::remove(const fs::path& path) {
  if (auto error = enter(FileCall::remove, path)) return std::move(*error);
  return target_.remove(path);
}

}  // namespace platform

#include "platform/foundation/FileSystem.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <system_error>

namespace platform {
namespace {

namespace fs = std::filesystem;

// Closes the descriptor when it goes.
struct Descriptor {
  int fd;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

// Whether `file` may be replaced: it is absent, a regular file or a link (the link itself goes).
bool replaceable(const fs::path& file) {
  struct stat info {};
  if (::lstat(file.c_str(), &info) != 0) return true;
  return S_ISREG(info.st_mode) || S_ISLNK(info.st_mode);
}

class PosixAsideFileWriter final : public AsideFileWriter {
 public:
  PosixAsideFileWriter(std::string path, int fd, fs::path file)
      : path_(std::move(path)), fd_(fd), file_(std::move(file)) {}
  ~PosixAsideFileWriter() override {
    if (fd_ >= 0) ::close(fd_);
    if (!renamed_) ::unlink(path_.c_str());
  }

  Status write(std::span<const uint8_t> bytes) override {
    if (fd_ < 0) return fileError(EBADF);
    while (!bytes.empty()) {
      const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
      if (written < 0 && errno == EINTR) continue;
      if (written < 0) return fileError(errno);
      if (written == 0) return fileError(EIO);
      bytes = bytes.subspan(static_cast<size_t>(written));
    }
    return {};
  }

  Status commit() override {
    if (fd_ < 0) return fileError(EBADF);
    // Readable as a file written the ordinary way would be; mkstemp makes it private.
    if (::fchmod(fd_, S_IRUSR | S_IWUSR | S_IRGRP | S_IROTH) != 0 || ::fsync(fd_) != 0)
      return fileError(errno);
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) return fileError(errno);
    if (!replaceable(file_)) return Error{std::string(kNotARegularFile)};
    if (::rename(path_.c_str(), file_.c_str()) != 0) return fileError(errno);
    renamed_ = true;
    return {};
  }

 private:
  std::string path_;
  int fd_;
  fs::path file_;
  bool renamed_ = false;
};

class PosixFileSystem final : public FileSystem {
 public:
  Expected<std::string> readFile(const fs::path& file, size_t maxBytes) override {
    // Non-blocking, so a named pipe planted at the path is never waited on; it is then refused
    // as not a regular file.
    const Descriptor in{::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY)};
    struct stat info {};
    if (in.fd < 0 || ::fstat(in.fd, &info) != 0 || !S_ISREG(info.st_mode))
      return Error{std::string(kNoSuchFile)};
    std::string bytes;
    bytes.reserve(std::min(static_cast<size_t>(std::max<off_t>(info.st_size, 0)), maxBytes));
    char buffer[64 * 1024];
    for (;;) {
      const ssize_t n = ::read(in.fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return fileError(errno);
      if (n == 0) return bytes;
      if (static_cast<size_t>(n) > maxBytes - bytes.size()) return Error{largerThan(maxBytes)};
      bytes.append(buffer, static_cast<size_t>(n));
    }
  }

  Expected<std::unique_ptr<AsideFileWriter>> writeAside(const fs::path& file) override {
    if (!replaceable(file)) return Error{std::string(kNotARegularFile)};
    std::string name = ".";
    name += file.filename().string();
    name += ".XXXXXX";
    std::string path = (file.parent_path() / name).string();
    const int fd = ::mkostemp(path.data(), O_CLOEXEC);
    if (fd < 0) return fileError(errno);
    return std::unique_ptr<AsideFileWriter>(
        std::make_unique<PosixAsideFileWriter>(std::move(path), fd, file));
  }

  Status createDirectories(const fs::path& folder) override {
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) return Error{error.message()};
    return {};
  }

  Expected<std::vector<fs::path>> list(const fs::path& folder) override {
    std::vector<fs::path> paths;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
      paths.push_back(it->path());
    if (error) return Error{error.message()};
    return paths;
  }

  std::optional<FileStatus> status(const fs::path& path, FollowLinks follow) override {
    std::error_code error;
    const fs::file_status found =
        follow == FollowLinks::yes ? fs::status(path, error) : fs::symlink_status(path, error);
    if (error || !fs::exists(found)) return std::nullopt;
    FileStatus status;
    switch (found.type()) {
      case fs::file_type::regular:
        status.type = FileType::regular;
        break;
      case fs::file_type::directory:
        status.type = FileType::folder;
        break;
      case fs::file_type::symlink:
        status.type = FileType::link;
        return status;
      default:
        status.type = FileType::other;
        break;
    }
    status.modified = fs::last_write_time(path, error);
    if (error) return std::nullopt;
    if (status.type == FileType::regular) {
      status.size = fs::file_size(path, error);
      if (error) return std::nullopt;
    }
    return status;
  }

  Status remove(const fs::path& path) override {
    if (::remove(path.c_str()) != 0) return fileError(errno);
    return {};
  }
};

std::atomic<FileSystem*>& replacement() {
  static std::atomic<FileSystem*> files{nullptr};
  return files;
}

}  // namespace

std::string largerThan(size_t maxBytes) {
  return "larger than " + std::to_string(maxBytes) + " bytes";
}

Error fileError(int error) { return Error{std::generic_category().message(error)}; }

FileSystem& realFileSystem() {
  static PosixFileSystem files;
  return files;
}

FileSystem& currentFileSystem() {
  FileSystem* files = replacement().load();
  return files != nullptr ? *files : realFileSystem();
}

ScopedFileSystem::ScopedFileSystem(FileSystem& files) : previous_(replacement().exchange(&files)) {}
ScopedFileSystem::~ScopedFileSystem() { replacement().store(previous_); }

}  // namespace platform

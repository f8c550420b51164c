#include "platform/foundation/AsideFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace platform {
namespace {

// Whether `file` may be replaced: it is absent, a regular file or a link (the link itself goes).
bool replaceable(const std::filesystem::path& file) {
  struct stat info {};
  if (::lstat(file.c_str(), &info) != 0) return true;
  return S_ISREG(info.st_mode) || S_ISLNK(info.st_mode);
}

}  // namespace

std::string describeFileError(int error) {
  if (error == kNotARegularFile) return "not a regular file";
  return std::generic_category().message(error);
}

AsideFile::AsideFile(const std::filesystem::path& file) {
  if (!replaceable(file)) {
    creationError_ = kNotARegularFile;
    return;
  }
  std::string name = ".";
  name += file.filename().string();
  name += ".XXXXXX";
  path_ = (file.parent_path() / name).string();
  fd_ = ::mkostemp(path_.data(), O_CLOEXEC);
  created_ = fd_ >= 0;
  if (!created_) creationError_ = errno;
}

AsideFile::~AsideFile() {
  if (fd_ >= 0) ::close(fd_);
  if (created_ && !renamed_) ::unlink(path_.c_str());
}

int AsideFile::write(std::span<const uint8_t> bytes) {
  if (fd_ < 0) return EBADF;
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return errno;
    if (written == 0) return EIO;
    bytes = bytes.subspan(static_cast<size_t>(written));
  }
  return 0;
}

int AsideFile::commit(const std::filesystem::path& file) {
  if (fd_ < 0) return EBADF;
  // Readable as a file written the ordinary way would be; mkstemp makes it private.
  if (::fchmod(fd_, S_IRUSR | S_IWUSR | S_IRGRP | S_IROTH) != 0 || ::fsync(fd_) != 0) return errno;
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) return errno;
  if (!replaceable(file)) return kNotARegularFile;
  if (::rename(path_.c_str(), file.c_str()) != 0) return errno;
  renamed_ = true;
  return 0;
}

int writeFileAtomically(const std::filesystem::path& file, std::span<const uint8_t> bytes) {
  AsideFile aside(file);
  if (const int error = aside.creationError()) return error;
  if (const int error = aside.write(bytes)) return error;
  return aside.commit(file);
}

int writeFileAtomically(const std::filesystem::path& file, std::string_view text) {
  return writeFileAtomically(file,
                             std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

}  // namespace platform

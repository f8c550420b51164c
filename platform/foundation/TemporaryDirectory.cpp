#include "platform/foundation/TemporaryDirectory.h"

#include <cstdlib>
#include <string>
#include <system_error>

#include "platform/foundation/UUID.h"

namespace platform {

std::filesystem::path temporaryDirectory() {
  const char* value = std::getenv("TMPDIR");  // NOLINT(concurrency-mt-unsafe): read-only use
  if (value && *value) {
    std::error_code error;
    if (std::filesystem::is_directory(value, error)) return value;
  }
  return "/tmp";
}

ScopedTemporaryDirectory::ScopedTemporaryDirectory(std::string_view prefix) {
  std::string name;
  for (char c : prefix) {
    const bool safe = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      c == '.' || c == '_' || c == '-';
    name += safe ? c : '_';
  }
  const std::filesystem::path parent = temporaryDirectory();
  // A clash with an existing name is all but impossible; a few tries cover it anyway.
  for (int attempt = 0; attempt < 4; ++attempt) {
    std::filesystem::path candidate = parent / (name + "-" + makeUUIDString());
    std::error_code error;
    if (std::filesystem::create_directory(candidate, error) && !error) {
      path_ = std::move(candidate);
      return;
    }
    if (error && error != std::errc::file_exists) return;
  }
}

ScopedTemporaryDirectory::~ScopedTemporaryDirectory() { remove(); }

ScopedTemporaryDirectory::ScopedTemporaryDirectory(ScopedTemporaryDirectory&& other) noexcept
    : path_(std::move(other.path_)) {
  other.path_.clear();
}

ScopedTemporaryDirectory& ScopedTemporaryDirectory::operator=(
    ScopedTemporaryDirectory&& other) noexcept {
  if (this != &other) {
    remove();
    path_ = std::move(other.path_);
    other.path_.clear();
  }
  return *this;
}

void ScopedTemporaryDirectory::remove() noexcept {
  if (path_.empty()) return;
  std::error_code error;
  std::filesystem::remove_all(path_, error);  // best effort: a destructor cannot report
  path_.clear();
}

}  // namespace platform

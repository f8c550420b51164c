#pragma once
// The process's temporary directory, and fresh directories inside it that live as long as an
// object (for tests and scratch work).

#include <filesystem>
#include <string_view>

namespace platform {

// $TMPDIR when it is set and names an existing directory, else "/tmp".
std::filesystem::path temporaryDirectory();

// Creates a new, empty, uniquely named directory inside temporaryDirectory() and removes it with
// everything in it when destroyed. Move-only. When the directory cannot be created, ok() is
// false and path() is empty. Thread-compatible (one owner).
class ScopedTemporaryDirectory {
 public:
  // The directory is named "<prefix>-<UUID>"; characters of the prefix other than letters,
  // digits, ".", "_" and "-" become "_", so the prefix cannot lead out of the temporary directory.
  explicit ScopedTemporaryDirectory(std::string_view prefix = "nivora");
  ~ScopedTemporaryDirectory();

  ScopedTemporaryDirectory(ScopedTemporaryDirectory&& other) noexcept;
  ScopedTemporaryDirectory& operator=(ScopedTemporaryDirectory&& other) noexcept;
  ScopedTemporaryDirectory(const ScopedTemporaryDirectory&) = delete;
  ScopedTemporaryDirectory& operator=(const ScopedTemporaryDirectory&) = delete;

  bool ok() const { return !path_.empty(); }
  const std::filesystem::path& path() const { return path_; }

 private:
  void remove() noexcept;

  std::filesystem::path path_;
};

}  // namespace platform

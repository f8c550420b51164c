#pragma once
// The files the programs read and write, behind one interface, and the file system that hands it
// out. Three implementations: the real one (realFileSystem, POSIX calls), files held in memory
// (MemoryFileSystem) and a wrapper that makes chosen calls fail (FaultInjectionFileSystem), so
// tests can check what survives a full disk or a read error without touching process-wide limits.
//
//   MemoryFileSystem files;
//   FaultInjectionFileSystem faults(files);
//   faults.fail(FileCall::write, ENOSPC);
//   ScopedFileSystem scoped(faults);      // currentFileSystem() is now `faults`
//
// Failures: every call that can fail says why in an Error whose text is the reason alone, for the
// caller to put after what failed: the errno's text ("No such file or directory"), or one of the
// reasons below.
//
// Thread-safety: every file system is safe from any thread; an AsideFileWriter belongs to one.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Expected.h"

namespace platform {

// Writing over something that is not a regular file or a link (a folder, a device, a named pipe).
inline constexpr std::string_view kNotARegularFile = "not a regular file";
// Reading what is missing, not a regular file or not readable.
inline constexpr std::string_view kNoSuchFile = "no such file";
// Reading a file of more than `maxBytes` bytes: "larger than <maxBytes> bytes".
std::string largerThan(size_t maxBytes);

// The reason of a failed call for an errno value.
Error fileError(int error);

enum class FileType { regular, folder, link, other };

struct FileStatus {
  FileType type = FileType::other;
  std::uintmax_t size = 0;
  std::filesystem::file_time_type modified;
};

enum class FollowLinks { no, yes };

// A file written beside its final place and renamed into place when complete: see AsideFile.h,
// the handle callers use.
class AsideFileWriter {
 public:
  // Removes the file unless it was committed.
  virtual ~AsideFileWriter() = default;
  // Appends all of `bytes`.
  virtual Status write(std::span<const uint8_t> bytes) = 0;
  // Makes the file whole and renames it over its final path; kNotARegularFile when something
  // other than a regular file or a link took that path meanwhile. Once only.
  virtual Status commit() = 0;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // The whole regular file at `file` (a link is followed), never waiting on a named pipe or a
  // device. kNoSuchFile when it cannot be opened or is not a regular file, largerThan(maxBytes)
  // past the bound (nothing more is read), else the errno's text of a failed read.
  virtual Expected<std::string> readFile(const std::filesystem::path& file, size_t maxBytes) = 0;

  // A fresh file beside `file`, in its folder, to be renamed over it. kNotARegularFile when
  // something other than a regular file or a link is at `file`; the link itself is replaced, never
  // written through.
  virtual Expected<std::unique_ptr<AsideFileWriter>> writeAside(
      const std::filesystem::path& file) = 0;

  // Creates `folder` and its missing parents; nothing to do when it is a folder already.
  virtual Status createDirectories(const std::filesystem::path& folder) = 0;

  // The paths of what `folder` holds, in no particular order.
  virtual Expected<std::vector<std::filesystem::path>> list(
      const std::filesystem::path& folder) = 0;

  // What is at `path`; none when nothing is there or it cannot be looked at.
  virtual std::optional<FileStatus> status(const std::filesystem::path& path,
                                           FollowLinks follow) = 0;

  // Removes the file, link or empty folder at `path`.
  virtual Status remove(const std::filesystem::path& path) = 0;
};

// The disk, through POSIX calls.
FileSystem& realFileSystem();

// The file system the programs' file access goes through: realFileSystem() unless a
// ScopedFileSystem says otherwise.
FileSystem& currentFileSystem();

// Makes `files` the current file system for its lifetime, for tests that put a whole program on
// chosen files. Not for use while other threads reach files.
class ScopedFileSystem {
 public:
  explicit ScopedFileSystem(FileSystem& files);
  ~ScopedFileSystem();
  ScopedFileSystem(const ScopedFileSystem&) = delete;
  ScopedFileSystem& operator=(const ScopedFileSystem&) = delete;

 private:
  FileSystem* previous_;
};

}  // namespace platform

#pragma once
// A file written beside its final place and renamed into place when complete: readers never see
// part of it, a failure leaves nothing behind, and a link at the final path is replaced, never
// written through (the aside file is made fresh, mkstemp's O_EXCL). Only a regular file or a link
// is ever replaced: a device, a named pipe, a socket or a folder at the final path is the error
// kNotARegularFile, checked when the aside file is made and again just before the rename.
//
//   AsideFile aside(out);
//   if (int e = aside.creationError()) ...;
//   if (int e = aside.write(bytes)) ...;
//   if (int e = aside.commit(out)) ...;   // otherwise the destructor removes it

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace platform {

// The error of a write whose final path holds something other than a regular file or a link. Not
// an errno value: describe errors with describeFileError.
inline constexpr int kNotARegularFile = -1;

// "not a regular file" for kNotARegularFile, else the errno's text.
std::string describeFileError(int error);

class AsideFile {
 public:
  // Creates a fresh file beside `file` (same folder, so the rename stays on one file system).
  explicit AsideFile(const std::filesystem::path& file);
  ~AsideFile();
  AsideFile(const AsideFile&) = delete;
  AsideFile& operator=(const AsideFile&) = delete;

  // The errno of the failed creation, kNotARegularFile, or 0.
  int creationError() const { return creationError_; }

  // Appends all of `bytes`; the errno of a failure, or 0.
  int write(std::span<const uint8_t> bytes);

  // Flushes and closes the file (readable as an ordinary file would be), then renames it over
  // `file`; the errno of a failure, kNotARegularFile, or 0.
  int commit(const std::filesystem::path& file);

 private:
  std::string path_;
  int fd_ = -1;
  bool created_ = false;
  int creationError_ = 0;
  bool renamed_ = false;
};

// The whole file written aside and renamed into place: the errno of the first failure,
// kNotARegularFile, or 0.
int writeFileAtomically(const std::filesystem::path& file, std::span<const uint8_t> bytes);
int writeFileAtomically(const std::filesystem::path& file, std::string_view text);

}  // namespace platform
